#pragma once
// Persistent string values by key (the player's saved progress, settings).
// Keys and values are UTF-8 text; bytes that are not UTF-8 are saved as U+FFFD.
// A store never logs values (they may be secret), only keys and file names.
//
// Several running copies of the program (two browser tabs, two desktop processes on one data
// folder) may share the persistent storage. Each copy keeps its own view in memory; Flush
// writes only the keys this copy changed, and Update is the read-modify-write that takes in
// what another copy saved meanwhile.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PreferenceStore {
 public:
  // Given the value that persistent storage holds for a key now (nullopt: none), returns
  // the value to keep.
  using Merge = std::function<std::string(const std::optional<std::string>& stored)>;

  struct UpdateResult {
    std::string value;   // what the merge returned, now this copy's value for the key
    bool saved = false;  // whether it reached persistent storage (as Flush's result)
  };

  virtual ~PreferenceStore() = default;

  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // Changes take effect for Get at once and reach persistent storage at the next Flush.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  // Writes every change to persistent storage. False (with one log line saying why) when
  // that failed: the last saved state is kept and the changes stay pending for a later Flush.
  virtual bool Flush() = 0;
  // Reads `key` as persistent storage holds it now (another copy may have written it since
  // this one read it), stores merge(that) under the key and flushes. No other copy writes
  // between the read and the write: the desktop store holds an advisory lock on its file
  // throughout; the browser runs a page's script on one thread, and another tab's save is
  // visible to the read once the browser has delivered it. A read that finds nothing readable
  // passes nullopt, never this copy's own unsaved value.
  virtual UpdateResult Update(std::string_view key, const Merge& merge) = 0;
  // Whether another running copy of the program uses the same persistent storage now.
  virtual bool SharedWithAnotherCopy() const { return false; }

  std::string GetString(std::string_view key, std::string_view default_value) const;
  bool HasKey(std::string_view key) const { return Get(key).has_value(); }
};

}  // namespace engine
