#pragma once
// Persistent string values by key (the player's saved progress, settings).
// Keys and values are UTF-8 text; bytes that are not UTF-8 are saved as U+FFFD.
// A store never logs values (they may be secret), only keys and file names.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // Changes take effect for Get at once and reach persistent storage at the next Flush.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  // Writes every change to persistent storage. False (with one log line saying why) when
  // that failed: the last saved state is kept and the changes stay pending for a later Flush.
  virtual bool Flush() = 0;

  std::string GetString(std::string_view key, std::string_view default_value) const;
  bool HasKey(std::string_view key) const { return Get(key).has_value(); }
};

}  // namespace engine
