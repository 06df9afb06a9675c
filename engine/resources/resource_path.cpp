/*
 * Judges a resource path by its text alone, without touching the disk. Tests on the whole path run
 * first, then the path is split at '/' and its parts are tested in turn. The first broken rule
 * ends the check, and a path that passes comes back unchanged.
 */
#include "engine/resources/resource_path.h"

namespace engine {

std::optional<std::string> CheckResourcePath(std::string_view path, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::string> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (path.empty()) return refuse("the path is empty");
  if (path.find('\0') != std::string_view::npos) return refuse("the path contains a NUL");
  if (path.find('\\') != std::string_view::npos) return refuse("the path contains a backslash");
  if (path.front() == '/') return refuse("the path is absolute");
  if (path.find(':') != std::string_view::npos) return refuse("the path contains ':'");
  size_t start = 0;
  // `<=` gives a trailing slash its own pass: "a/" leaves start at 2, equal to the size, and the
  // empty last part is refused.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) return refuse("the path has an empty part");
    if (part == "..") return refuse("the path tries to leave the resources folder ('..')");
    if (part == ".") return refuse("the path has a '.' part");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(path);
}

}  // namespace engine
