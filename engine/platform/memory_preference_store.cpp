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
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  const auto found = current_.find(key);
  if (found != current_.end()) current_.erase(found);
}

bool MemoryPreferenceStore::Flush() {
  ++flush_count_;
  if (flush_fails_) {
    Log("preferences: could not save the in-memory store: simulated write failure");
    return false;
  }
  saved_ = current_;
  return true;
}

}  // namespace engine
