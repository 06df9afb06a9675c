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

// The values of a stored file, or its fault with the place. The fault never quotes the
// file's text: values may be secret.
JsonResult<Values> ParseValues(std::string_view text, const std::string& name) {
  JsonResult<nlohmann::ordered_json> parsed = ParseJson(text, name);
  if (!parsed) return parsed.error();
  const nlohmann::ordered_json& root = parsed.value();
  if (!root.is_object()) {
    return JsonError{name + ": /",
                     std::string("expected an object of strings, found ") + root.type_name()};
  }
  Values values;
  for (const auto& [key, value] : root.items()) {
    if (!value.is_string()) {
      return JsonError{name + ": /" + JsonPointerEscape(key),
                       std::string("expected a string, found ") + value.type_name()};
    }
    values.insert_or_assign(key, value.get<std::string>());
  }
  return values;
}

// Renames a broken file to the first free <file>.broken-<N>, never replacing a file.
std::string KeepAside(const std::filesystem::path& file) {
  constexpr int kMaxBrokenFiles = 1000;
  for (int n = 1; n <= kMaxBrokenFiles; ++n) {
    std::filesystem::path aside = file;
    aside += ".broken-" + std::to_string(n);
    std::error_code error;
    if (std::filesystem::symlink_status(aside, error).type() !=
        std::filesystem::file_type::not_found) {
      continue;
    }
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
      return std::string("could not keep it aside: ") + std::strerror(errno);
    }
    return "kept it as " + aside.filename().string();
  }
  return "could not keep it aside: too many broken files";
}

struct StoredFile {
  enum class State { Missing, Loaded, Faulty };
  State state = State::Missing;
  Values values;
  std::string report;       // when Faulty: what is wrong and what became of the file
  bool unreadable = false;  // Faulty because it could not be read at all (not kept aside)
};

StoredFile ReadStoredFile(const std::filesystem::path& file) {
  std::string text;
  std::string error;
  switch (ReadWholeFile(file, &text, &error)) {
    case FileReadStatus::Missing:
      return {};
    case FileReadStatus::Failed:
      return {StoredFile::State::Faulty, {}, "cannot read " + file.string() + ": " + error, true};
    case FileReadStatus::Ok:
      break;
  }
  JsonResult<Values> values = ParseValues(text, file.string());
  if (values) return {StoredFile::State::Loaded, std::move(values).value(), ""};
  return {StoredFile::State::Faulty, {}, values.error().Message() + "; " + KeepAside(file), false};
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
  running_ = FileLock(data_dir_ / kRunningLockName, FileLock::Mode::Shared, true);
  const FileLock lock = LockForWriting();
  file_is_good_ = ReadDisk(&values_, &rewrite_, false) && !rewrite_;
}

FileLock FilePreferenceStore::LockForWriting() {
  // Without the lock (a folder that refuses the lock file) the store still works alone.
  return FileLock(data_dir_ / kWriteLockName, FileLock::Mode::Exclusive, true);
}

bool FilePreferenceStore::ReadDisk(Values* values, bool* rewrite, bool before_write) {
  values->clear();
  *rewrite = false;
  StoredFile main = ReadStoredFile(file_);
  if (main.state == StoredFile::State::Loaded) {
    *values = std::move(main.values);
    return true;
  }
  // Before a write, a file that cannot even be read is the write's problem, and the write
  // says so.
  if (before_write && main.unreadable) return false;
  const std::filesystem::path backup_path = BackupPathOf(file_);
  StoredFile backup = ReadStoredFile(backup_path);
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
  const FileLock lock = LockForWriting();
  TakeInDisk({});
  return WriteLocked();
}

PreferenceStore::UpdateResult FilePreferenceStore::Update(std::string_view key,
                                                          const Merge& merge) {
  const FileLock lock = LockForWriting();
  const std::optional<std::string> stored = TakeInDisk(key);
  UpdateResult result;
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
