// The page around the web build: options from the address, the QA trace for scripts.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/platform_page.h"
#include "app/trace_writer.h"
#include "engine/ui/pointer_input.h"

namespace {
GameApp* g_app = nullptr;
std::string g_record;

// clang-format off
EM_JS(int, ms_query_flag, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  return value === null ? -1 : (Number(value) | 0);
});
// clang-format on
}  // namespace

void ApplyPageOptions(AppOptions& options) {
  if (ms_query_flag("bot") > 0) options.bot = true;
  if (ms_query_flag("offline") > 0) options.offline = true;
  const int seed = ms_query_flag("seed");
  if (seed >= 0) options.seed = static_cast<uint64_t>(seed);
}

void PublishForPage(GameApp* app) {
  g_app = app;
}

// QA: "[x, y]", the centre in canvas pixels (x right, y up) of the first active UI object
// of that name, or "null" when there is none; scripts tap it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_ui_centre(const char* name) {
  if (g_app == nullptr || name == nullptr) return "null";
  const std::optional<engine::Vec2> centre = engine::ScreenCentreOf(g_app->World(), name);
  g_record = centre ? nlohmann::json::array({centre->x, centre->y}).dump() : "null";
  return g_record.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_trace() {
  if (g_app == nullptr) return "null";
  g_record = TraceRecord(g_app->World(), g_app->FramesRun(), g_app->World().Time()).dump();
  return g_record.c_str();
}
