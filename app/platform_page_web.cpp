// The page around the web build: options from the address, the QA trace for scripts.
#include <emscripten/emscripten.h>

#include <cstdlib>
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
// The code after "#run=" in the page's address ("" when none).
EM_JS(char*, ms_run_in_address, (), {
  const match = /(?:^#|&)run=([A-Za-z0-9_-]+)/.exec(window.location.hash);
  return stringToNewUTF8(match ? match[1] : "");
});

// The page's own address with "#run=CODE", to the clipboard (and to the console, for
// browsers that refuse the clipboard).
EM_JS(void, ms_copy_run_link, (const char* code), {
  const link = window.location.origin + window.location.pathname + window.location.search +
               "#run=" + UTF8ToString(code);
  console.log("Share run: " + link);
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(link).catch(() => {});
  }
});

EM_JS(void, ms_leave_replay, (), {
  window.location.hash = "";
  window.location.reload();
});

EM_JS(void, ms_tell_player, (const char* text), { window.alert(UTF8ToString(text)); });
// clang-format on
}  // namespace

std::string PublishRunCode(const std::string& code) {
  ms_copy_run_link(code.c_str());
  return "Link copied";
}

void LeaveReplayPage() {
  ms_leave_replay();
}

bool TellPagePlayer(const std::string& text) {
  ms_tell_player(text.c_str());
  return true;
}

void ApplyPageOptions(AppOptions& options) {
  if (ms_query_flag("bot") > 0) options.bot = true;
  if (ms_query_flag("offline") > 0) options.offline = true;
  const int seed = ms_query_flag("seed");
  if (seed >= 0) options.seed = static_cast<uint64_t>(seed);
  char* code = ms_run_in_address();
  if (code != nullptr) {
    options.replay = code;
    std::free(code);
  }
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
