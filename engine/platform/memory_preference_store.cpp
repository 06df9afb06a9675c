/*
 * Keeps preferences in three maps: edits change current_ at once and are noted in pending_, and
 * Flush replays pending_ onto saved_. A failed Flush leaves pending_ as it was, so a later one
 * retries the same changes. Update merges against saved_ rather than current_, then goes through
 * SetString and Flush.
 */
#include "engine/platform/memory_preference_store.h"

#include "engine/platform/log.h"

namespace engine {

std::optional<std::string> MemoryPreferenceStore::Get(std::string_view key) const {
  const auto found = current_.find(key);
  if (found == current_.end()) return std::nullopt;
  return found->second;
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  current_.insert_or_assign(std::string(key), std::string(value));
  pending_.insert_or_assign(std::string(key), std::string(value));
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  const auto found = current_.find(key);
  if (found == current_.end()) return;
  current_.erase(found);
  // One entry per key: a removal replaces a value set since the last flush, and a later SetString
  // replaces the removal.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool MemoryPreferenceStore::Flush() {
  // Failed attempts count too.
  ++flush_count_;
  if (flush_fails_) {
    Log("preferences: could not save the in-memory store: simulated write failure");
    return false;
  }
  // Only this copy's changes: keys another copy saved stay as it left them.
  for (const auto& [key, value] : pending_) {
    if (value) {
      saved_.insert_or_assign(key, *value);
    } else {
      saved_.erase(key);
    }
  }
  pending_.clear();
  return true;
}

PreferenceStore::UpdateResult MemoryPreferenceStore::Update(std::string_view key,
                                                            const Merge& merge) {
  const auto stored = saved_.find(key);
  UpdateResult result;
  result.value =
      merge(stored == saved_.end() ? std::nullopt : std::optional<std::string>(stored->second));
  SetString(key, result.value);
  // Saves every pending key, not just this one. On failure the merged value stays in current_ and
  // pending_.
  result.saved = Flush();
  return result;
}

void MemoryPreferenceStore::SaveAsAnotherCopy(std::string_view key,
                                              std::optional<std::string> value) {
  if (value) {
    saved_.insert_or_assign(std::string(key), *value);
  } else {
    saved_.erase(std::string(key));
  }
}

}  // namespace engine
