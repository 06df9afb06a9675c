// The play command on a build without the window backend.
#include <cstdio>

#include "exe/hosts.h"

int RunWindowed(const AppOptions& options, const std::filesystem::path& resources) {
  std::fprintf(stderr,
               "morrowseed: this build has no window; playing headless instead "
               "(--headless --bot to watch the bot, --trace FILE to follow the game).\n");
  return RunHeadless(options, resources);
}
