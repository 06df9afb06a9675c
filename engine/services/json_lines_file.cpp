#include "engine/services/json_lines_file.h"

#include <chrono>
#include <ctime>
#include <fstream>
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
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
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
  std::ofstream out(Path(), std::ios::binary | std::ios::app);
  if (out) out << ToJsonText(line) << '\n';
  out.flush();
  if (!out && !failure_logged_) {
    failure_logged_ = true;
    Log(Path().string() + ": cannot append a service record; records are dropped");
  }
}

}  // namespace engine
