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
  std::string report;  // when Faulty: what is wrong and what became of the file
};

StoredFile ReadStoredFile(const std::filesystem::path& file) {
  std::string text;
  std::string error;
  switch (ReadWholeFile(file, &text, &error)) {
    case FileReadStatus::Missing:
      return {};
    case FileReadStatus::Failed:
      return {StoredFile::State::Faulty, {}, "cannot read " + file.string() + ": " + error};
    case FileReadStatus::Ok:
      break;
  }
  JsonResult<Values> values = ParseValues(text, file.string());
  if (values) return {StoredFile::State::Loaded, std::move(values).value(), ""};
  return {StoredFile::State::Faulty, {}, values.error().Message() + "; " + KeepAside(file)};
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)), file_(data_dir_ / kFileName) {
  Load();
}

void FilePreferenceStore::Load() {
  std::error_code error;
  std::filesystem::create_directories(data_dir_, error);
  if (error) {
    Log("preferences: cannot create the folder " + data_dir_.string() + ": " + error.message() +
        "; starting empty");
    return;
  }
  StoredFile main = ReadStoredFile(file_);
  if (main.state == StoredFile::State::Loaded) {
    values_ = std::move(main.values);
    file_is_good_ = true;
    return;
  }
  const std::filesystem::path backup_path = BackupPathOf(file_);
  StoredFile backup = ReadStoredFile(backup_path);
  if (main.state == StoredFile::State::Missing && backup.state == StoredFile::State::Missing) {
    return;  // the first run
  }
  std::string line = "preferences: ";
  line += main.state == StoredFile::State::Missing ? file_.string() + " is missing" : main.report;
  if (backup.state == StoredFile::State::Loaded) {
    values_ = std::move(backup.values);
    dirty_ = true;  // the next Flush puts a good prefs.json back
    line += "; loaded the backup " + backup_path.filename().string();
  } else {
    line += backup.state == StoredFile::State::Missing ? "; no backup" : "; " + backup.report;
    line += "; starting empty";
  }
  Log(line);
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
  dirty_ = true;
}

void FilePreferenceStore::DeleteKey(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  dirty_ = true;
}

bool FilePreferenceStore::Flush() {
  if (!dirty_) return true;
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
  dirty_ = false;
  file_is_good_ = true;
  return true;
}

}  // namespace engine
