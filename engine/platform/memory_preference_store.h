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

  // While set, Flush fails as a full disk would: logs one line, saves nothing.
  void SetFlushFails(bool fails) { flush_fails_ = fails; }

  const Values& Current() const { return current_; }
  // The values as of the last successful Flush: what a restart would find.
  const Values& Saved() const { return saved_; }
  int FlushCount() const { return flush_count_; }

 private:
  Values current_;
  Values saved_;
  bool flush_fails_ = false;
  int flush_count_ = 0;
};

}  // namespace engine
