#pragma once
// The desktop preference store: one JSON object of strings, `prefs.json` in a data folder,
// replaced atomically on Flush with the previous good file kept as `prefs.json.bak`.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/atomic_file.h"
#include "engine/platform/preference_store.h"

namespace engine {

class FilePreferenceStore final : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Creates the folder when missing and loads the file. A file that is not an object of
  // strings is renamed to `prefs.json.broken-<N>` (never replacing one) and the backup is
  // loaded instead, if it is good; otherwise the store starts empty. Each such event logs
  // one line naming the files and the place of the fault. A missing file is an empty store.
  explicit FilePreferenceStore(std::filesystem::path data_dir);

  std::optional<std::string> Get(std::string_view key) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  // Writes only when something changed since the last successful Flush.
  bool Flush() override;

  const std::filesystem::path& FilePath() const { return file_; }

  // Tests: see each step of the writes and stop one midway as a crash would.
  void SetWriteObserver(AtomicWriteObserver observer) { observer_ = std::move(observer); }

 private:
  using Values = std::map<std::string, std::string, std::less<>>;

  void Load();

  std::filesystem::path data_dir_;
  std::filesystem::path file_;
  Values values_;
  bool dirty_ = false;
  // Whether prefs.json on disk is known to be good: only then does a Flush keep it as the
  // backup, so a broken file never replaces a good backup.
  bool file_is_good_ = false;
  AtomicWriteObserver observer_;
};

}  // namespace engine
