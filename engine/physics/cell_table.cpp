#include "engine/physics/cell_table.h"

namespace engine {

uint32_t CellTable::FindOrInsert(uint64_t key, uint32_t valueIfNew) {
  // Kept at most half full, so probes end quickly and an empty entry always exists.
  if ((size_ + 1) * 2 > entries_.size()) Grow();
  const size_t mask = entries_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    Entry& entry = entries_[i];
    if (entry.key == key) return entry.value;
    if (entry.key == kEmptyKey) {
      entry = Entry{key, valueIfNew};
      ++size_;
      return valueIfNew;
    }
  }
}

void CellTable::Erase(uint64_t key) {
  if (entries_.empty()) return;
  const size_t mask = entries_.size() - 1;
  size_t hole = Home(key);
  while (entries_[hole].key != key) {
    if (entries_[hole].key == kEmptyKey) return;
    hole = (hole + 1) & mask;
  }
  // Shift later entries of the same probe run back into the hole, so that no lookup meets an
  // empty entry before its key.
  for (size_t next = (hole + 1) & mask; entries_[next].key != kEmptyKey; next = (next + 1) & mask) {
    const size_t home = Home(entries_[next].key);
    // `next` may move to `hole` only if its home is not cyclically within (hole, next].
    const bool homeAfterHole =
        hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (homeAfterHole) continue;
    entries_[hole] = entries_[next];
    hole = next;
  }
  entries_[hole] = Entry{};
  --size_;
}

void CellTable::Grow() {
  std::vector<Entry> old;
  old.swap(entries_);
  entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  size_ = 0;
  for (const Entry& entry : old) {
    if (entry.key != kEmptyKey) FindOrInsert(entry.key, entry.value);
  }
}

}  // namespace engine
