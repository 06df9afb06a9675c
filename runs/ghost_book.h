#pragma once
// The ghosts of the best runs, one per level key (a level-table ID, or "daily-YYYY-MM-DD"),
// as the preference store keeps them under a key of their own:
//   {"v": 1, "ghosts": [{"key": "12", "stamp": 7, "ghost": "<ghost text>"}, ...]}
// `stamp` orders the entries by when they were last improved; the book keeps the newest
// kMaxLevels. Two copies of the book merge entry by entry: the better ghost wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/ghost.h"

namespace runs {

class GhostBook {
 public:
  static constexpr size_t kMaxLevels = 50;

  // The book in `text`. Entries that cannot be read are left out; *why (when given) then
  // says which, and is empty when all could be read. A text that is not a book at all
  // gives an empty book and says so.
  static GhostBook Parse(std::string_view text, std::string* why = nullptr);
  std::string ToJson() const;

  // Keeps `ghost` under `key` when no ghost is held there or it is the better run; it is
  // then the newest entry. Whether it was kept.
  bool Offer(const std::string& key, const Ghost& ghost);
  // Takes in another copy of the book: per key the better ghost, the newer stamp.
  void MergeFrom(const GhostBook& other);
  std::optional<Ghost> Find(const std::string& key) const;
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    uint64_t stamp = 0;
    Ghost ghost;
  };
  Entry* Lookup(const std::string& key);
  void Trim();
  uint64_t NextStamp() const;
  std::vector<Entry> entries_;
};

}  // namespace runs
