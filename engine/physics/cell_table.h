#pragma once
// Maps a grid cell's key to a small cell index: open addressing with linear probing in a
// power-of-two table, erasing by shifting back (no tombstones), so lookups stay short however
// many cells come and go.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class CellTable {
 public:
  // Never a real key: cell keys use 63 bits.
  static constexpr uint64_t kEmptyKey = ~uint64_t{0};
  static constexpr uint32_t kNotFound = ~uint32_t{0};

  uint32_t Find(uint64_t key) const {
    if (entries_.empty()) return kNotFound;
    const size_t mask = entries_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      const Entry& entry = entries_[i];
      if (entry.key == key) return entry.value;
      if (entry.key == kEmptyKey) return kNotFound;
    }
  }
  // The value for `key`, inserting `valueIfNew` when it is absent.
  uint32_t FindOrInsert(uint64_t key, uint32_t valueIfNew);
  void Erase(uint64_t key);
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  struct Entry {
    uint64_t key = kEmptyKey;
    uint32_t value = 0;
  };
  size_t Home(uint64_t key) const {
    // Fibonacci hashing: the multiply spreads neighbouring cells over the whole table.
    const uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & (entries_.size() - 1);
  }
  void Grow();

  std::vector<Entry> entries_;  // size is zero or a power of two
  size_t size_ = 0;
};

}  // namespace engine
