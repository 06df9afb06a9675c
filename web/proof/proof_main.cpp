// The web worker's build: the day's level proven by the same code as the desktop's
// (ChooseDaily), without a window, a sound device or the page. The worker script
// (daily_worker.js) writes the game's resources under /resources and calls
// morrowseed_prove_daily; the page hands the report to the game (morrowseed_offer_daily).
#include <emscripten/emscripten.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runs/daily_level.h"
#include "tools/daily_tool.h"

namespace {
std::string g_report;  // the last report; the worker copies it before the next call
}  // namespace

// The report of `morrowseed daily --date DATE --json` for `date` ("YYYY-MM-DD"; empty:
// today in UTC), or {"date", "error"} when the date is not a real day or a world cannot
// boot.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_prove_daily(const char* date_text) {
  const std::string asked = date_text == nullptr ? "" : date_text;
  const std::optional<std::string> date =
      asked.empty() ? std::optional<std::string>(runs::TodayUtc()) : runs::ParseDailyDate(asked);
  if (!date) {
    g_report = nlohmann::json{{"date", asked}, {"error", "not a date (YYYY-MM-DD)"}}.dump();
    return g_report.c_str();
  }
  DailyChoice choice;
  std::string error;
  if (ChooseDaily("/resources", *date, choice, error)) {
    g_report = DailyReportJson(*date, choice);
  } else {
    g_report = nlohmann::json{{"date", *date}, {"error", error}}.dump();
  }
  return g_report.c_str();
}
