#pragma once
#include <array>
#include <cstring>
#include <map>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/event_payload.h"
#include "core/gevent.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

// A callable bound to one receiver object and one of its methods. Two handlers are equal
// when both are empty or both name the same receiver and the same method, so a handler
// built afresh from the same receiver and method removes the registered one. A plain value
// (a weak receiver, the method's bytes and a typed trampoline): building, copying and
// calling one never allocates.
class EventHandler {
 public:
  EventHandler() = default;

  template <class R>
  requires std::is_base_of_v<engine::Object, R>
  static EventHandler Of(R* receiver, void (R::*method)(EventPayload)) {
    EventHandler h;
    h._receiver = engine::Ref<engine::Object>(receiver);
    h._methodType = std::type_index(typeid(method));
    static_assert(sizeof(method) <= sizeof(h._methodBytes));
    std::memcpy(h._methodBytes.data(), &method, sizeof(method));
    h._invoke = &Invoke<R>;
    return h;
  }

  explicit operator bool() const { return _invoke != nullptr; }
  // A receiver destroyed without unregistering is skipped, never called.
  void operator()(const EventPayload& payload) const {
    if (_invoke == nullptr) return;
    if (engine::Object* target = _receiver.Get()) _invoke(*target, _methodBytes, payload);
  }
  friend bool operator==(const EventHandler& a, const EventHandler& b) {
    if (!a._invoke || !b._invoke) return !a._invoke && !b._invoke;
    return a._receiver == b._receiver && a._methodType == b._methodType &&
           a._methodBytes == b._methodBytes;
  }

 private:
  using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

  template <class R>
  static void Invoke(engine::Object& target, const MethodBytes& bytes,
                     const EventPayload& payload) {
    void (R::*method)(EventPayload) = nullptr;
    std::memcpy(&method, bytes.data(), sizeof(method));
    // The method takes its payload by value: each handler gets a copy of its own.
    (static_cast<R&>(target).*method)(payload);
  }

  engine::Ref<engine::Object> _receiver;
  std::type_index _methodType = std::type_index(typeid(void));
  MethodBytes _methodBytes{};
  void (*_invoke)(engine::Object&, const MethodBytes&, const EventPayload&) = nullptr;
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
    t.dic[key].entries.push_back(Entry{id, std::move(callback), false});
    return id;
  }

  // Removes the entry with this id (keys in the map's own order); unknown ids do nothing.
  static void Remove(int32_t id) {
    for (auto& [key, list] : Get().dic) {
      for (size_t i = 0; i < list.entries.size(); ++i) {
        if (!list.entries[i].removed && list.entries[i].id == id) {
          list.Erase(i);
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
    List& list = found->second;
    for (size_t i = 0; i < list.entries.size(); ++i) {
      if (!list.entries[i].removed && list.entries[i].action == action) {
        list.Erase(i);
        return;
      }
    }
  }

  static void Dispatch(T key) { Dispatch(key, EventPayload()); }

  // Calls every handler of the key in registration order; the payload is copied only into
  // each handler's own parameter. The entries that were there
  // when the dispatch began are called unless removed before their turn; a handler that
  // removes itself or an earlier entry does not make the next one skipped; a handler added
  // during the dispatch is called in it, after the others. A failure in a handler leaves
  // at once.
  static void Dispatch(T key, const EventPayload& payload) {
    auto& dic = Get().dic;
    auto found = dic.find(key);
    if (found == dic.end()) return;
    List& list = found->second;  // map nodes are stable: the reference stays valid
    // While the list is being walked, removals only mark their entry and additions append,
    // so positions stay put; the marked entries go when the outermost walk ends.
    DispatchDepth depth(list);
    // The length is read again before each call: additions join this dispatch. The
    // handler is a plain value, copied to the stack without allocating, because an Add
    // during its call may reallocate the list under it.
    for (size_t i = 0; i < list.entries.size(); ++i) {
      if (list.entries[i].removed) continue;
      const EventHandler handler = list.entries[i].action;
      handler(payload);
    }
  }

  // The registrations of a key (tests and debug dumps).
  static std::vector<Event> Entries(T key) {
    auto& dic = Get().dic;
    auto found = dic.find(key);
    std::vector<Event> out;
    if (found == dic.end()) return out;
    for (const Entry& e : found->second.entries) {
      if (!e.removed) out.push_back(Event{e.id, e.action});
    }
    return out;
  }
  static bool HasList(T key) { return Get().dic.count(key) != 0; }

 private:
  struct Entry {
    int32_t id = 0;
    EventHandler action;
    bool removed = false;  // taken out during a dispatch; erased when the dispatch ends
  };
  struct List {
    std::vector<Entry> entries;
    int dispatching = 0;  // nested dispatches of this key under way
    bool has_removed = false;

    void Erase(size_t i) {
      if (dispatching > 0) {
        entries[i].removed = true;
        has_removed = true;
      } else {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  };
  // Counts a dispatch of one list; the last one out erases the marked entries (also when a
  // handler's failure leaves the dispatch).
  class DispatchDepth {
   public:
    explicit DispatchDepth(List& list) : _list(list) { ++_list.dispatching; }
    ~DispatchDepth() {
      if (--_list.dispatching > 0 || !_list.has_removed) return;
      std::erase_if(_list.entries, [](const Entry& e) { return e.removed; });
      _list.has_removed = false;
    }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

   private:
    List& _list;
  };
  struct Tables {
    int32_t counter = 0;
    std::map<T, List> dic;  // lists are never taken out, even when empty
  };
  static Tables& Get() { return engine::World::Current().State<Tables>(); }
};
