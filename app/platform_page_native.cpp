// Native builds have no page around them.
#include <cstdio>

#include "app/platform_page.h"

void ApplyPageOptions(AppOptions& /*options*/) {}
void PublishForPage(GameApp* /*app*/) {}

std::string PublishRunCode(const std::string& code) {
  std::printf("Share run: %s\n", code.c_str());
  std::fflush(stdout);
  return "Code printed";
}

void LeaveReplayPage() {}

bool TellPagePlayer(const std::string& /*text*/) {
  return false;
}
