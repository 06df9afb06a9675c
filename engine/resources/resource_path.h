#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A resource path names a file under the resources root, e.g. "Prefab/RunwayFloor".
// Refused (nullopt, with the reason in *why): empty paths, "..", "." or empty parts,
// a leading '/', a backslash, a NUL, a drive letter (':'). Outside input can never make
// a path leave the resources folder.
std::optional<std::string> CheckResourcePath(std::string_view path, std::string* why = nullptr);

}  // namespace engine
