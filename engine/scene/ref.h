#pragma once
#include <type_traits>

#include "engine/containers/handle_pool.h"
#include "engine/scene/object.h"

namespace engine {

// Resolves a handle in the current world; nullptr for a destroyed target, a stale
// generation, or a handle made in another world. Every "has this been destroyed?"
// question goes through here (or through its inline twin in Ref::Get).
Object* ResolveHandle(uint32_t worldSerial, Handle handle);
uint32_t SerialOf(const World& world);

namespace detail {
// One slot of a world's object table: the object (null once the slot is free), and the
// generation a handle must carry.
using ObjectSlot = HandlePool<Object*>::Entry;
// The current world's object table, kept up to date by the world (when it becomes current
// or stops being, and when its table grows), so that a reference resolves without a call.
struct CurrentSlots {
  uint32_t world_serial = 0;
  const ObjectSlot* slots = nullptr;
  uint32_t count = 0;
};
extern CurrentSlots g_current_slots;

// A reference read while its own world is not the current one (a world taken down, or
// another world made since). A debug build stops here, naming the object; a release build
// logs it once per world and the reference reads as null.
void ReferenceOutsideItsWorld(uint32_t world_serial, Handle handle);
// Dereferencing a reference that names nothing now (empty, destroyed, or of another world).
// A debug build stops here; a release build throws std::logic_error. Either way the message
// names the object (from its world's record of the dead) and says which misuse it was.
[[noreturn]] void DereferencedNothing(uint32_t world_serial, Handle handle);
}  // namespace detail

// A weak reference to an object owned by the world. It tests empty once its target has
// been destroyed. Misuse fails loudly, naming the object: dereferencing a reference that
// names nothing (a debug build stops; a release build throws, and the frame loop logs it)
// instead of touching freed memory, and reading a reference outside the world it was made
// in (see detail::ReferenceOutsideItsWorld). Keep these, never raw pointers, across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
  Ref(T* target) {        // NOLINT: implicit, like a pointer
    if (target != nullptr) {
      world_serial_ = SerialOf(static_cast<const Object*>(target)->GetWorld());
      handle_ = static_cast<const Object*>(target)->GetHandle();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}  // NOLINT

  T* Get() const {
    // The same answer as ResolveHandle, inline: this runs for every reference a frame uses.
    const detail::CurrentSlots& current = detail::g_current_slots;
    if (world_serial_ == current.world_serial) {
      // Slot 0 (a null handle) holds no object; a slot past the table was never handed out.
      if (handle_.slot >= current.count) return nullptr;
      const detail::ObjectSlot& slot = current.slots[handle_.slot];
      return slot.generation == handle_.generation ? static_cast<T*>(slot.value) : nullptr;
    }
    if (handle_) detail::ReferenceOutsideItsWorld(world_serial_, handle_);
    return nullptr;
  }
  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) {
    return a.world_serial_ == b.world_serial_ && a.handle_ == b.handle_;
  }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T& Deref() const {
    T* target = Get();
    if (target == nullptr) detail::DereferencedNothing(world_serial_, handle_);
    return *target;
  }
  uint32_t world_serial_ = 0;
  Handle handle_;
};

}  // namespace engine
