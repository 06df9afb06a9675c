/*
 * Falls back to the default only when Get finds nothing, so a stored empty string wins.
 */
#include "engine/platform/preference_store.h"

#include <utility>

namespace engine {

std::string PreferenceStore::GetString(std::string_view key, std::string_view default_value) const {
  std::optional<std::string> value = Get(key);
  return value ? std::move(*value) : std::string(default_value);
}

}  // namespace engine
