/*
 * Gathers the relative paths of the level table and the JSON templates, fixes their order, then
 * reads each file and chains path and bytes into one checksum.
 */
#include "runs/content_version.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/file_read.h"
#include "runs/crc32.h"

namespace {

bool ReadAll(const std::filesystem::path& file, std::string& out) {
  std::string error;
  return engine::ReadWholeFile(file, &out, &error) == engine::FileReadStatus::Ok;
}

}  // namespace

uint32_t ContentVersion(const std::filesystem::path& resources) {
  std::vector<std::string> files{"Level.json"};
  for (const char* folder : {"Prefab", "Scenes"}) {
    std::error_code ec;
    // A missing folder or a failed step ends this folder's walk without throwing; paths already
    // found stay.
    for (auto it = std::filesystem::recursive_directory_iterator(resources / folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") {
        // Forward slashes on every platform, since the path text itself is summed.
        files.push_back(it->path().lexically_relative(resources).generic_string());
      }
    }
  }
  // Directory order is unspecified, so it must not reach the sum; the table keeps first place.
  std::sort(files.begin() + 1, files.end());
  uint32_t crc = 0;
  std::string text;
  for (const std::string& file : files) {
    if (!ReadAll(resources / file, text)) {
      if (file == "Level.json") return 0;
      continue;
    }
    crc = runs::Crc32(file, crc);
    crc = runs::Crc32(text, crc);
  }
  return crc;
}
