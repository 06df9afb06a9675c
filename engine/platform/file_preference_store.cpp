#include "engine/platform/file_preference_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/file_read.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// The string values of a stored file, or its fault with the place. A value of another kind
// is left out, and the first such one is named in *skipped (with the count of the others):
// the keys that read are never lost for one that does not. The fault never quotes the
// file's text: values may be secret.
JsonResult<Values> ParseValues(std::string_view text, const std::string& name,
                               std::string* skipped) {
  skipped->clear();
  JsonResult<nlohmann::ordered_json> parsed = ParseJson(text, name);
  if (!parsed) return parsed.error();
  const nlohmann::ordered_json& root = parsed.value();
  if (!root.is_object()) {
    return JsonError{name + ": /",
                     std::string("expected an object of strings, found ") + root.type_name()};
  }
  Values values;
  size_t others = 0;
  for (const auto& [key, value] : root.items()) {
    if (!value.is_string()) {
      if (skipped->empty()) {
        *skipped = JsonError{name + ": /" + JsonPointerEscape(key),
                             std::string("expected a string, found ") + value.type_name()}
                       .Message();
      } else {
        ++others;
      }
      continue;
    }
    values.insert_or_assign(key, value.get<std::string>());
  }
  if (others > 0) *skipped += " (and " + std::to_string(others) + " more)";
  return values;
}

// The first free <file>.broken-<N>, or empty after 1000 taken names.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  constexpr int kMaxBrokenFiles = 1000;
  for (int n = 1; n <= kMaxBrokenFiles; ++n) {
    std::filesystem::path aside = file;
    aside += ".broken-" + std::to_string(n);
    std::error_code error;
    if (std::filesystem::symlink_status(aside, error).type() ==
        std::filesystem::file_type::not_found) {
      return aside;
    }
  }
  return {};
}

// Renames a broken file to the first free <file>.broken-<N>, never replacing a file.
// *kept tells whether it is now aside.
std::string KeepAside(const std::filesystem::path& file, bool* kept) {
  *kept = false;
  const std::filesystem::path aside = FreeAsideName(file);
  if (aside.empty()) return "could not keep it aside: too many broken files";
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    return std::string("could not keep it aside: ") + std::strerror(errno);
  }
  *kept = true;
  return "kept it as " + aside.filename().string();
}

// Copies the text of a file that is read in part to the first free <file>.broken-<N>; the
// file itself stays until a save replaces it with the values that read.
std::string KeepCopyAside(const std::filesystem::path& file, std::string_view text) {
  for (int tries = 0; tries < 3; ++tries) {
    const std::filesystem::path aside = FreeAsideName(file);
    if (aside.empty()) return "could not keep a copy: too many broken files";
    std::string error;
    bool exists = false;
    if (WriteNewFile(aside, text, &error, &exists))
      return "kept a copy as " + aside.filename().string();
    if (!exists) return "could not keep a copy: " + error;
  }
  return "could not keep a copy: the names are taken";
}

struct StoredFile {
  enum class State { Missing, Loaded, Faulty };
  State state = State::Missing;
  Values values;
  std::string report;       // when Faulty, or Loaded in part: what is wrong and what was done
  bool unreadable = false;  // Faulty: it could not be read and is still there
  bool partial = false;     // Loaded, but some values did not read and were left out
  bool told = false;        // partial, and this very text was already reported
};

// `copied` is the text of this file last copied aside, so that a file read in part is
// copied once, not at every read until a save mends it.
StoredFile ReadStoredFile(const std::filesystem::path& file, std::string* copied) {
  std::string text;
  std::string error;
  switch (ReadWholeFile(file, &text, &error)) {
    case FileReadStatus::Missing:
      return {};
    case FileReadStatus::Failed: {
      // What it holds is unknown and may be the only record: it is never replaced. Set aside,
      // it is still there whole for whoever can read it.
      bool kept = false;
      const std::string aside = KeepAside(file, &kept);
      return {StoredFile::State::Faulty,
              {},
              "cannot read " + file.string() + ": " + error + "; " + aside,
              !kept};
    }
    case FileReadStatus::Ok:
      break;
  }
  std::string skipped;
  JsonResult<Values> values = ParseValues(text, file.string(), &skipped);
  if (!values) {
    bool kept = false;
    return {StoredFile::State::Faulty,
            {},
            values.error().Message() + "; " + KeepAside(file, &kept),
            false};
  }
  StoredFile loaded{StoredFile::State::Loaded, std::move(values).value(), "", false,
                    !skipped.empty()};
  if (loaded.partial) {
    loaded.told = *copied == text;
    if (!loaded.told) {
      loaded.report = skipped + "; " + KeepCopyAside(file, text);
      *copied = text;
    }
  }
  return loaded;
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)), file_(data_dir_ / kFileName) {
  std::error_code error;
  std::filesystem::create_directories(data_dir_, error);
  if (error) {
    Log("preferences: cannot create the folder " + data_dir_.string() + ": " + error.message() +
        "; starting empty");
    return;
  }
  running_ = FileLock(data_dir_ / kRunningLockName, FileLock::Mode::Shared, kLockPatience);
  // Reading needs no lock (every write is an atomic rename): a lock held elsewhere delays
  // the start by no more than the patience.
  const WriteLock lock = LockForWriting(false);
  file_is_good_ = ReadDisk(&values_, &rewrite_, false) && !rewrite_;
}

FilePreferenceStore::WriteLock FilePreferenceStore::LockForWriting(bool saving) {
  // Two locks, always in this order: prefs.lock, then the data folder itself. The folder
  // guards the writes of copies to which prefs.lock cannot be opened (another user's file,
  // a planted link); prefs.lock is what copies of older builds take.
  WriteLock lock;
  std::string file_error;
  lock.file =
      FileLock(data_dir_ / kWriteLockName, FileLock::Mode::Exclusive, kLockPatience, &file_error);
  if (lock.file.Busy()) {
    if (saving) Log("preferences: not saved: " + file_error + " (the save is tried again later)");
    lock.refused = true;
    return lock;
  }
  std::string folder_error;
  // "<folder>/." opens only a folder, never a file standing at the folder's name.
  lock.folder = FileLock(data_dir_ / ".", FileLock::Mode::Exclusive, kLockPatience, &folder_error);
  if (lock.folder.Busy()) {
    if (saving) Log("preferences: not saved: " + folder_error + " (the save is tried again later)");
    lock.refused = true;
    return lock;
  }
  // (No folder at all: the write fails and says so.)
  std::error_code ignored;
  if (!lock.file.Held() && !unguarded_told_ && std::filesystem::is_directory(data_dir_, ignored)) {
    unguarded_told_ = true;
    Log("preferences: " + file_error +
        (lock.folder.Held() ? "; saves are guarded by locking the folder instead"
                            : "; saves are not guarded against other copies: " + folder_error));
  }
  return lock;
}

bool FilePreferenceStore::ReadDisk(Values* values, bool* rewrite, bool before_write) {
  values->clear();
  *rewrite = false;
  StoredFile main = ReadStoredFile(file_, &copied_aside_);
  unreadable_ = main.unreadable;
  if (main.state == StoredFile::State::Loaded && !main.partial) {
    *values = std::move(main.values);
    return true;
  }
  if (main.state == StoredFile::State::Loaded) {
    // A damaged file: every key that reads is kept, and what it lacks comes from the backup,
    // so that no progress is lost for one value that does not read.
    std::string ignored;
    StoredFile backup = ReadStoredFile(BackupPathOf(file_), &ignored);
    std::string line = "preferences: " + main.report + "; loaded the other keys";
    if (backup.state == StoredFile::State::Loaded) {
      *values = std::move(backup.values);
      line += ", and the rest from the backup " + BackupPathOf(file_).filename().string();
    }
    for (auto& [key, value] : main.values) values->insert_or_assign(key, std::move(value));
    if (!main.told) Log(line);  // once per damaged text, not at every write's re-read
    *rewrite = true;            // the next write leaves out what did not read
    return true;
  }
  // Before a write, a file that cannot be read and is still there refuses the write, which
  // says so.
  if (before_write && main.unreadable) return false;
  const std::filesystem::path backup_path = BackupPathOf(file_);
  std::string ignored;
  StoredFile backup = ReadStoredFile(backup_path, &ignored);
  if (main.state == StoredFile::State::Missing && backup.state == StoredFile::State::Missing) {
    return false;  // the first run
  }
  std::string line = "preferences: ";
  line += main.state == StoredFile::State::Missing ? file_.string() + " is missing" : main.report;
  bool found = false;
  if (backup.state == StoredFile::State::Loaded) {
    *values = std::move(backup.values);
    *rewrite = true;  // the next write puts a good prefs.json back
    found = true;
    line += "; loaded the backup " + backup_path.filename().string();
  } else {
    line += backup.state == StoredFile::State::Missing ? "; no backup" : "; " + backup.report;
    line += "; starting empty";
  }
  if (main.unreadable) line += "; saves are refused while it cannot be read";
  Log(line);
  return found;
}

std::optional<std::string> FilePreferenceStore::TakeInDisk(std::string_view key) {
  Values disk;
  bool rewrite = false;
  const bool found = ReadDisk(&disk, &rewrite, true);
  file_is_good_ = found && !rewrite;
  rewrite_ = rewrite_ || rewrite;
  // Nothing readable on disk (removed, or broken with no backup): this copy's own view is
  // the best record left, so it is written whole.
  if (!found) {
    rewrite_ = true;
    return std::nullopt;
  }
  std::optional<std::string> stored;
  if (const auto it = disk.find(key); it != disk.end()) stored = it->second;
  for (const auto& [key, value] : pending_) {
    if (value) {
      disk.insert_or_assign(key, *value);
    } else {
      disk.erase(key);
    }
  }
  values_ = std::move(disk);
  return stored;
}

std::optional<std::string> FilePreferenceStore::Get(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
  const auto found = values_.find(key);
  if (found != values_.end() && found->second == value) return;
  values_.insert_or_assign(std::string(key), std::string(value));
  pending_.insert_or_assign(std::string(key), std::string(value));
}

void FilePreferenceStore::DeleteKey(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool FilePreferenceStore::Flush() {
  if (pending_.empty() && !rewrite_) return true;
  const WriteLock lock = LockForWriting(true);
  if (lock.refused) return false;
  TakeInDisk({});
  return WriteLocked();
}

PreferenceStore::UpdateResult FilePreferenceStore::Update(std::string_view key,
                                                          const Merge& merge) {
  const WriteLock lock = LockForWriting(true);
  UpdateResult result;
  if (lock.refused) {
    // Not saved: the merge sees the value on disk, and nothing of it is left pending, so
    // that no later write stores a merge that the caller was told did not happen.
    Values disk;
    bool rewrite = false;
    std::optional<std::string> stored;
    if (ReadDisk(&disk, &rewrite, true)) {
      if (const auto it = disk.find(key); it != disk.end()) stored = it->second;
    }
    result.value = merge(stored);
    result.saved = false;
    return result;
  }
  const std::optional<std::string> stored = TakeInDisk(key);
  result.value = merge(stored);
  values_.insert_or_assign(std::string(key), result.value);
  pending_.insert_or_assign(std::string(key), result.value);
  result.saved = WriteLocked();
  return result;
}

bool FilePreferenceStore::SharedWithAnotherCopy() const {
  if (!running_.Held()) return false;
  if (!running_.TryChange(FileLock::Mode::Exclusive)) return true;
  running_.TryChange(FileLock::Mode::Shared);  // a shared lock is never refused to one alone
  return false;
}

bool FilePreferenceStore::WriteLocked() {
  if (pending_.empty() && !rewrite_) return true;
  if (unreadable_) {
    Log("preferences: not saved: " + file_.string() +
        " cannot be read, and a save would replace it");
    return false;
  }
  std::error_code ignored;  // a missing folder shows as the write's own error below
  std::filesystem::create_directories(data_dir_, ignored);

  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values_) object[key] = value;
  const std::string text = ToJsonText(object, 2) + "\n";

  const AtomicWriteResult result = WriteFileAtomically(file_, text, file_is_good_, observer_);
  if (result.abandoned) return false;
  if (!result.ok) {
    Log("preferences: could not save " + file_.string() + ": " + result.error);
    return false;
  }
  if (!result.warning.empty())
    Log("preferences: saved " + file_.string() + ", but " + result.warning);
  pending_.clear();
  rewrite_ = false;
  file_is_good_ = true;
  return true;
}

}  // namespace engine
