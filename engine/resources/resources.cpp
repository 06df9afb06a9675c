/*
 * Turns a resource path into a file under the root: ReadText gets its file from Locate, which
 * checks the path before touching the disk.
 */
#include "engine/resources/resources.h"

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"
#include "engine/resources/resource_path.h"
#include "engine/scene/world.h"

namespace engine {

Resources& Resources::Of(World& world) {
  return world.State<Resources>();
}

std::optional<std::filesystem::path> Resources::Locate(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
  std::string why;
  const auto checked = CheckResourcePath(path, &why);
  if (!checked) {
    // At most 200 bytes of a refused path reach the log, with each NUL shown as '?'.
    std::string shown(path.substr(0, 200));
    for (char& c : shown) {
      if (c == '\0') c = '?';
    }
    Log("resource \"" + shown + "\" refused: " + why);
    return std::nullopt;
  }
  for (std::string_view ext : extensions) {
    // The extension joins the string before `/` does, so "Prefab/Door" with ".json" gives
    // root_/Prefab/Door.json, not a file inside a Door folder.
    std::filesystem::path candidate = root_ / (*checked + std::string(ext));
    std::error_code ec;
    // A folder of that name, or a failed query (`ec` keeps it from throwing), moves on to the next
    // extension.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadText(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
  const auto file = Locate(path, extensions);
  if (!file) return std::nullopt;
  std::string text, error;
  // A file that is found but can't be read ends the search; later extensions are not tried.
  if (ReadWholeFile(*file, &text, &error) != FileReadStatus::Ok) return std::nullopt;
  return text;
}

}  // namespace engine
