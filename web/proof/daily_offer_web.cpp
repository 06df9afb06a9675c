// The page's way to offer the day's level that its worker proved (web/proof/daily_page.js).
#include <emscripten/emscripten.h>

#include <string>

#include "app/platform_page.h"
#include "engine/platform/log.h"
#include "game/daily_entry.h"
#include "tools/daily_tool.h"

namespace {
std::string g_why;
}  // namespace

// Offers the level of `report` (the proof's report, as `morrowseed daily --json` prints it)
// on the start screen. Returns "" when it is offered, else why not (nothing is offered).
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_offer_daily(const char* report) {
  GameApp* app = PublishedApp();
  g_why.clear();
  if (app == nullptr) {
    g_why = "the game is not running";
  } else if (!OfferReportedDaily(*app, report == nullptr ? "" : report, g_why)) {
    engine::Log("morrowseed: the day's level is not offered: " + g_why);
  }
  return g_why.c_str();
}

// QA: the date of the day's level that the current game plays, or "" when it plays a level
// of the table.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_daily_playing() {
  g_why = PublishedApp() != nullptr && PlayingDaily() ? DailyDate() : std::string();
  return g_why.c_str();
}
