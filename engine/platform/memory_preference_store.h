#pragma once
// A preference store in memory, for tests: shows what a Flush would have saved and can be
// told to fail its flushes.

#include <functional>
#include <map>
#include <string>

#include "engine/platform/preference_store.h"

namespace engine {

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  std::optional<std::string> Get(std::string_view key) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  bool Flush() override;
  // Reads the value as of the last successful Flush (or as another copy left it).
  UpdateResult Update(std::string_view key, const Merge& merge) override;
  bool SharedWithAnotherCopy() const override { return shared_; }

  // Tests: another copy of the program saves `value` under `key` (nullopt removes it); this
  // copy's own view is untouched until it reads the stored values again.
  void SaveAsAnotherCopy(std::string_view key, std::optional<std::string> value);
  void SetSharedWithAnotherCopy(bool shared) { shared_ = shared; }

  // While set, Flush fails as a full disk would: logs one line, saves nothing.
  void SetFlushFails(bool fails) { flush_fails_ = fails; }

  const Values& Current() const { return current_; }
  // The values as of the last successful Flush: what a restart would find.
  const Values& Saved() const { return saved_; }
  int FlushCount() const { return flush_count_; }

 private:
  Values current_;
  Values saved_;
  // Keys changed since the last successful Flush: the value to save, or nullopt to remove.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
  bool flush_fails_ = false;
  bool shared_ = false;
  int flush_count_ = 0;
};

}  // namespace engine
