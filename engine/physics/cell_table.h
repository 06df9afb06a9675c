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

  uint32_t Find(uint64_t key) const;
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
  size_t Home(uint64_t key) const;
  void Grow();

  std::vector<Entry> entries_;  // size is zero or a power of two
  size_t size_ = 0;
};

}  // namespace engine
