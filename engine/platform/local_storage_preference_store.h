#pragma once
// The web preference store: the browser's window.localStorage, one item per key, each
// item's name being the prefix followed by the key. Built only by Emscripten.
#ifdef __EMSCRIPTEN__

#include <map>
#include <optional>
#include <string>

#include "engine/platform/preference_store.h"

namespace engine {

class LocalStoragePreferenceStore final : public PreferenceStore {
 public:
  // Reads every item whose name starts with `prefix`. Storage that the browser refuses
  // (disabled, private mode) logs one line and gives an empty store.
  explicit LocalStoragePreferenceStore(std::string prefix = "morrowseed:");

  std::optional<std::string> Get(std::string_view key) const override;
  // Keys and values are cut at a NUL byte (the browser's strings pass through C strings).
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  // Writes the changed items; those the browser refuses (storage full) stay pending.
  bool Flush() override;
  // Reads the item from the browser at the call, so another tab's save is taken in.
  UpdateResult Update(std::string_view key, const Merge& merge) override;
  // Another copy of the game in this browser spoke on the copies' channel or saved lately.
  bool SharedWithAnotherCopy() const override;

 private:
  std::string prefix_;
  std::map<std::string, std::string, std::less<>> values_;
  // Changes since the last Flush: a value to write, or nullopt to remove the item.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
};

}  // namespace engine

#endif  // __EMSCRIPTEN__
