#pragma once
// An untyped payload: nothing, a component reference or a value. A receiver converts it
// with PayloadAs<T>; a payload of another type fails with std::bad_any_cast there.
//
// A small value that copies as plain bytes (a number, a vector, an engine::Ref) is held
// inside the payload itself, so making, copying and handing one to every handler of a
// dispatch never allocates; any other value is held as std::any holds it.

#include <any>
#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

class EventPayload {
 public:
  static constexpr std::size_t kInlineBytes = 32;

  EventPayload() = default;
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, EventPayload>)
      EventPayload(T&& value) {  // NOLINT: implicit, as std::any
    using V = std::decay_t<T>;
    if constexpr (kHeldInline<V>) {
      ::new (static_cast<void*>(_inline)) V(std::forward<T>(value));
      _inlineType = &typeid(V);
    } else {
      _other = std::forward<T>(value);
    }
  }

  // The value when it is a T, else null.
  template <class T>
  const T* Find() const {
    if constexpr (kHeldInline<T>) {
      if (_inlineType == nullptr || *_inlineType != typeid(T)) return nullptr;
      return std::launder(reinterpret_cast<const T*>(_inline));
    } else {
      return std::any_cast<T>(&_other);
    }
  }
  bool HasValue() const { return _inlineType != nullptr || _other.has_value(); }

 private:
  template <class V>
  static constexpr bool kHeldInline = std::is_trivially_copyable_v<V> && sizeof(V) <= kInlineBytes
                                      && alignof(V) <= alignof(std::max_align_t);

  alignas(std::max_align_t) unsigned char _inline[kInlineBytes] = {};
  const std::type_info* _inlineType = nullptr;  // null: nothing inline
  std::any _other;                              // empty unless the value is not inline
};

template <class T>
T PayloadAs(const EventPayload& payload) {
  if (const T* value = payload.Find<T>()) return *value;
  throw std::bad_any_cast();
}
