#pragma once
#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/gevent.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

// An untyped payload: nothing, a component reference or a value. A receiver converts it
// with PayloadAs<T>; a payload of another type fails with std::bad_any_cast there.
using EventPayload = std::any;

template <class T>
T PayloadAs(const EventPayload& payload) {
  return std::any_cast<T>(payload);
}

// A callable bound to one receiver object and one of its methods. Two handlers are equal
// when both are empty or both name the same receiver and the same method, so a handler
// built afresh from the same receiver and method removes the registered one.
class EventHandler {
 public:
  EventHandler() = default;

  template <class R>
    requires std::is_base_of_v<engine::Object, R>
  static EventHandler Of(R* receiver, void (R::*method)(EventPayload)) {
    EventHandler h;
    h.receiver_ = engine::Ref<engine::Object>(receiver);
    h.method_type_ = std::type_index(typeid(method));
    static_assert(sizeof(method) <= sizeof(h.method_bytes_));
    std::memcpy(h.method_bytes_.data(), &method, sizeof(method));
    engine::Ref<engine::Object> weak = h.receiver_;
    h.call_ = [weak, method](const EventPayload& payload) {
      engine::Object* target = weak.Get();
      // A receiver destroyed without unregistering is skipped, never called.
      if (target == nullptr) return;
      (static_cast<R*>(target)->*method)(payload);
    };
    return h;
  }

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(const EventPayload& payload) const {
    if (call_) call_(payload);
  }
  friend bool operator==(const EventHandler& a, const EventHandler& b) {
    if (!a.call_ || !b.call_) return !a.call_ && !b.call_;
    return a.receiver_ == b.receiver_ && a.method_type_ == b.method_type_ &&
           a.method_bytes_ == b.method_bytes_;
  }

 private:
  engine::Ref<engine::Object> receiver_;
  std::type_index method_type_ = std::type_index(typeid(void));
  std::array<unsigned char, 2 * sizeof(void*)> method_bytes_{};
  std::function<void(const EventPayload&)> call_;
};

// The process-wide publish/subscribe bus over an enumeration key type. Its tables live in
// the running world, so a fresh world starts with a fresh bus.
template <class T>
class GameEvent {
  static_assert(std::is_enum_v<T>, "不能使用枚举以外的类型初始化GameEvent");

 public:
  struct Event {
    int32_t id = 0;
    EventHandler action;
  };

  // Appends a registration and returns its id (1, 2, … across all keys of T).
  static int32_t Add(T key, EventHandler callback) {
    Tables& t = Get();
    const int32_t id = ++t.counter;
    t.dic[key].push_back(Event{id, std::move(callback)});
    return id;
  }

  // Removes the entry with this id (keys in the map's own order); unknown ids do nothing.
  static void Remove(int32_t id) {
    for (auto& [key, list] : Get().dic) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
          list.erase(it);
          return;
        }
      }
    }
  }

  // Removes the first entry of the key whose handler equals `action`.
  static void Remove(T key, const EventHandler& action) {
    auto& dic = Get().dic;
    auto found = dic.find(key);
    if (found == dic.end()) return;
    auto& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->action == action) {
        list.erase(it);
        return;
      }
    }
  }

  static void Dispatch(T key) { Dispatch(key, EventPayload()); }

  // Calls every handler of the key in registration order. Walks the live list by
  // position, re-reading its length before each call: a handler added during the
  // dispatch is called in it; removing an entry at or before the current position
  // skips the entry that directly follows. A failure in a handler leaves at once.
  static void Dispatch(T key, const EventPayload& payload) {
    auto& dic = Get().dic;
    auto found = dic.find(key);
    if (found == dic.end()) return;
    auto& list = found->second;  // map nodes are stable: the reference stays valid
    for (size_t i = 0; i < list.size(); ++i) {
      // A copy: the handler may change the list and invalidate the entry.
      EventHandler handler = list[i].action;
      EventPayload copy = payload;  // every handler gets a copy of its own
      handler(copy);
    }
  }

  // The registrations of a key (tests and debug dumps).
  static std::vector<Event> Entries(T key) {
    auto& dic = Get().dic;
    auto found = dic.find(key);
    return found == dic.end() ? std::vector<Event>() : found->second;
  }
  static bool HasList(T key) { return Get().dic.count(key) != 0; }

 private:
  struct Tables {
    int32_t counter = 0;
    std::map<T, std::vector<Event>> dic;  // lists are never taken out, even when empty
  };
  static Tables& Get() { return engine::World::Current().State<Tables>(); }
};
