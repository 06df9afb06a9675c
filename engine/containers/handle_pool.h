#pragma once
// One pool of generation-checked slots, the single way the engine hands out ids for things
// it owns (scene objects, routines, physics proxies). A slot is named by its index and the
// generation it had when it was acquired; the pair stops resolving once the slot is
// released, and never resolves again, even after the slot is reused.
//
// Invariants:
// - slot 0 is never handed out, so an id whose slot is 0 is null;
// - a generation is never 0 (it wraps from the largest value to 1);
// - a released slot holds a default-constructed value, and is reused last-released first;
// - releasing never allocates (the free list has room for every slot);
// - the entries are contiguous by slot: a caller may publish data() for inline look-ups,
//   valid until the next Acquire (which may grow the table).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class HandlePool {
 public:
  struct Entry {
    T value{};
    uint32_t generation = 1;
    bool live = false;
  };

  HandlePool() : entries_(1) {}

  // Takes a free slot (the one released last) or a new one, holding `value`.
  uint32_t Acquire(T value = T{}) {
    uint32_t slot = 0;
    if (free_.empty()) {
      slot = static_cast<uint32_t>(entries_.size());
      entries_.emplace_back();
      // Every slot may be released at once: the free list grows with the table, so that
      // Release never allocates.
      free_.reserve(entries_.capacity());
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    Entry& entry = entries_[slot];
    entry.value = std::move(value);
    entry.live = true;
    ++live_count_;
    return slot;
  }

  // Ends the slot's current generation: every id made with it stops resolving. The value
  // it held is destroyed once the pool is consistent again, so its destructor may use the
  // pool (acquire or release other slots). Never release a value from inside its own use.
  void Release(uint32_t slot) {
    assert(IsLive(slot) && "releasing a slot that is not in use");
    if (!IsLive(slot)) return;
    Entry& entry = entries_[slot];
    [[maybe_unused]] T released = std::move(entry.value);
    entry.value = T{};
    entry.live = false;
    entry.generation = entry.generation == UINT32_MAX ? 1 : entry.generation + 1;
    free_.push_back(slot);
    --live_count_;
  }

  // True while `slot` is in use with exactly this generation.
  bool Holds(uint32_t slot, uint32_t generation) const {
    return slot != 0 && slot < entries_.size() && entries_[slot].live &&
           entries_[slot].generation == generation;
  }
  T* Find(uint32_t slot, uint32_t generation) {
    return Holds(slot, generation) ? &entries_[slot].value : nullptr;
  }
  const T* Find(uint32_t slot, uint32_t generation) const {
    return Holds(slot, generation) ? &entries_[slot].value : nullptr;
  }

  bool IsLive(uint32_t slot) const {
    return slot != 0 && slot < entries_.size() && entries_[slot].live;
  }
  uint32_t GenerationOf(uint32_t slot) const { return entries_[slot].generation; }
  // The value of a slot known to be valid (unchecked but in debug builds).
  T& operator[](uint32_t slot) {
    assert(slot < entries_.size());
    return entries_[slot].value;
  }
  const T& operator[](uint32_t slot) const {
    assert(slot < entries_.size());
    return entries_[slot].value;
  }

  // Every slot ever handed out, plus slot 0.
  uint32_t SlotCount() const { return static_cast<uint32_t>(entries_.size()); }
  std::size_t LiveCount() const { return live_count_; }
  // Slots the table holds before it must allocate (SlotCount() included).
  uint32_t Capacity() const { return static_cast<uint32_t>(entries_.capacity()); }
  const Entry* data() const { return entries_.data(); }
  void Reserve(std::size_t slots) {
    entries_.reserve(slots);
    free_.reserve(entries_.capacity());
  }

 private:
  std::vector<Entry> entries_;  // by slot; entry 0 stays unused
  std::vector<uint32_t> free_;  // released slots, reused from the back
  std::size_t live_count_ = 0;
};

}  // namespace engine
