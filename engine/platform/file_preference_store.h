#pragma once
// The desktop preference store: one JSON object of strings, `prefs.json` in a data folder,
// replaced atomically on Flush with the previous good file kept as `prefs.json.bak`.
//
// Copies of the program may share the folder. Every write (Flush, Update) holds exclusive
// advisory locks on `prefs.lock` and on the folder (each waited for a few milliseconds at
// most; a save that cannot have them is refused), re-reads the file under it and writes the values
// on disk with this copy's own changes on top, so that one copy never drops what another saved.
// Each copy also holds a shared lock on `running.lock` for its life: a copy that cannot have it
// alone knows that another copy runs.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_lock.h"
#include "engine/platform/preference_store.h"

namespace engine {

class FilePreferenceStore final : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  static constexpr const char* kWriteLockName = "prefs.lock";
  static constexpr const char* kRunningLockName = "running.lock";
  // How long a save (or the start) waits for a lock held elsewhere: well inside a frame.
  // A save that cannot have the lock in that time is refused and tried again later.
  static constexpr std::chrono::microseconds kLockPatience{3000};

  // Creates the folder when missing and loads the file. A file that is not a JSON object, or
  // that cannot be read at all, is renamed to `prefs.json.broken-<N>` (never replacing one)
  // and the backup is loaded instead, if it is good; otherwise the store starts empty. A file
  // that cannot be read nor renamed stays, and saves are refused while it does. In an object,
  // a value that is not a string is left out: the other keys load, and a copy of the file is
  // kept as `prefs.json.broken-<N>`. Each such event logs one line naming the files and the
  // place of the fault. A missing file is an empty store.
  explicit FilePreferenceStore(std::filesystem::path data_dir);

  std::optional<std::string> Get(std::string_view key) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  // Writes only when something changed since the last successful Flush.
  bool Flush() override;
  UpdateResult Update(std::string_view key, const Merge& merge) override;
  // Asks the running lock at each call: true while another copy holds it too.
  bool SharedWithAnotherCopy() const override;

  // Tests: see each step of the writes and stop one midway as a crash would.
  void SetWriteObserver(AtomicWriteObserver observer) { observer_ = std::move(observer); }

 private:
  using Values = std::map<std::string, std::string, std::less<>>;

  // The values on disk (the file, or its backup when the file is broken), logging a broken
  // file as the constructor says. False when neither holds any: `values` is then empty.
  // Before a write, a file that cannot be read at all is not logged (the write will be).
  bool ReadDisk(Values* values, bool* rewrite, bool before_write);
  // Under the write lock: takes in the values on disk (when it has any) with this copy's
  // pending changes on top. Returns the value on disk for `key` (nullopt: none, or nothing
  // readable on disk).
  std::optional<std::string> TakeInDisk(std::string_view key);
  // Under the write lock: writes values_ when something is pending.
  bool WriteLocked();
  struct WriteLock {
    FileLock file;
    FileLock folder;
    bool refused = false;  // another holder kept a lock past the patience: do not write
  };
  // `saving`: a refusal is logged (at the start, the file is read without the lock).
  WriteLock LockForWriting(bool saving);

  std::filesystem::path data_dir_;
  std::filesystem::path file_;
  Values values_;
  // Keys changed since the last successful Flush: the value to save, or nullopt to remove.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
  // The file must be written although nothing is pending (it was recovered from the backup).
  bool rewrite_ = false;
  // Whether prefs.json on disk is known to be good: only then does a Flush keep it as the
  // backup, so a broken file never replaces a good backup.
  bool file_is_good_ = false;
  // prefs.json could not be read nor set aside at the last read: no write may replace it.
  bool unreadable_ = false;
  // The text of prefs.json last copied aside because a value in it did not read.
  std::string copied_aside_;
  AtomicWriteObserver observer_;
  mutable FileLock running_;
  bool unguarded_told_ = false;  // the lock file could not be opened, and the log said so
};

}  // namespace engine
