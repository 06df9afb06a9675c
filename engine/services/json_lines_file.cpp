#include "engine/services/json_lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // As strftime's "%Y-%m-%dT%H:%M:%SZ" writes it for any year of four digits, without
  // strftime (on the web its implementation is 1.4 KB of script before the first frame).
  char text[80] = {};  // room for any int in each field
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

// Appends `text` to `path`, a regular file of the folder: never through a link planted at
// its name (that would write wherever the link points, with this program's rights), never
// into a pipe or device (which could block the frame).
bool AppendToRegularFile(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat info = {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  while (ok && !text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) text.remove_prefix(static_cast<size_t>(written));
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::filesystem::path JsonLinesFile::Path() const {
  if (folder_.empty()) return {};
  return folder_ / file_name_;
}

void JsonLinesFile::Append(const nlohmann::ordered_json& record) {
  if (folder_.empty()) return;
  nlohmann::ordered_json line = {{"time", UtcNow()}};
  for (auto it = record.begin(); it != record.end(); ++it) line[it.key()] = it.value();

  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const bool written = AppendToRegularFile(Path(), ToJsonText(line) + "\n");
  if (!written && !failure_logged_) {
    failure_logged_ = true;
    Log(Path().string() + ": cannot append a service record; records are dropped");
  }
}

}  // namespace engine
