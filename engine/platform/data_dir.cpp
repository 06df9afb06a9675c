#include "engine/platform/data_dir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path DefaultDataDir() {
  const char* const xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "morrowseed";
  }
  const char* const home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "morrowseed";
  }
  return "morrowseed-data";
}

}  // namespace engine
