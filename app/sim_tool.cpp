// morrowseed sim: plays levels headless and prints a table per level.
#include <cstdio>

#include "app/hosts.h"

int RunSim(const AppOptions& /*options*/, const std::filesystem::path& /*resources*/) {
  std::fprintf(stderr, "morrowseed sim: not available in this build yet\n");
  return 2;
}
