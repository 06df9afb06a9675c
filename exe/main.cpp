// morrowseed: plays the game (window or headless), checks the resources, simulates levels.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/platform_page.h"
#include "exe/hosts.h"
#include "tools/commands.h"
#include "tools/soak_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<AppOptions> options = ParseAppOptions(args, error);
  if (options) ApplyPageOptions(*options);
  if (!options) {
    std::fprintf(stderr, "morrowseed: %s\n", error.c_str());
    return 2;
  }
  if (options->command == AppOptions::Command::Help) {
    std::fputs(AppHelpText().c_str(), stdout);
    return 0;
  }
  const std::filesystem::path resources = FindResources(*options, argv[0]);
#ifndef __EMSCRIPTEN__
  // The page has no command line: the tools stay out of the web build's download.
  switch (options->command) {
    case AppOptions::Command::Check:
      return RunCheck(*options, resources);
    case AppOptions::Command::Sim:
      return RunSim(*options, resources);
    case AppOptions::Command::Daily:
      return RunDaily(*options, resources);
    case AppOptions::Command::Soak:
      return RunSoakCommand(*options, resources);
    default:
      break;
  }
#endif
  if (options->headless) return RunHeadless(*options, resources);
  return RunWindowed(*options, resources);
}
