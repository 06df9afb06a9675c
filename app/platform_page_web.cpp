// The page around the web build: options from the address, the QA trace for scripts.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/platform_page.h"
#include "app/trace_writer.h"
#include "engine/ui/pointer_input.h"
#include "game/level_config.h"
#include "runs/daily_level.h"

namespace {
GameApp* g_app = nullptr;
std::string g_record;

// clang-format off
EM_JS(int, ms_query_flag, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  return value === null ? -1 : (Number(value) | 0);
});
// The code after "#run=" in the page's address into `out` ("" when none); its length, which
// may be more than `size` - 1 (then nothing is written).
EM_JS(int, ms_run_in_address, (char* out, int size), {
  const match = /(?:^#|&)run=([A-Za-z0-9_-]+)/.exec(window.location.hash);
  const code = match ? match[1] : "";
  if (code.length < size) stringToUTF8(code, out, size);
  return code.length;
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
  // QA: ?hold=N holds a running level's swarm at N members (1 to 251).
  const int hold = ms_query_flag("hold");
  if (hold >= 1 && hold <= 251) options.hold_members = hold;
  const int seed = ms_query_flag("seed");
  if (seed >= 0) options.seed = static_cast<uint64_t>(seed);
  std::vector<char> code(1u << 16, '\0');
  const int length = ms_run_in_address(code.data(), static_cast<int>(code.size()));
  if (length > 0 && static_cast<size_t>(length) < code.size()) options.replay = code.data();
}

void PublishForPage(GameApp* app) {
  g_app = app;
}

GameApp* PublishedApp() {
  return g_app;
}

// QA: "[x, y]", the centre in canvas pixels (x right, y up) of the first active UI object
// of that name, or "null" when there is none; scripts tap it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_ui_centre(const char* name) {
  if (g_app == nullptr || name == nullptr) return "null";
  const std::optional<engine::Vec2> centre = engine::ScreenCentreOf(g_app->World(), name);
  g_record = centre ? nlohmann::json::array({centre->x, centre->y}).dump() : "null";
  return g_record.c_str();
}

// QA: candidate `candidate` of the day's level of `date` as this build draws it from its
// level table, "<look>: <cell> <cell> ...", or "null"; scripts compare it with the desktop's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_daily_cells(const char* date,
                                                                   int candidate) {
  if (g_app == nullptr || date == nullptr) return "null";
  engine::World& world = g_app->World();
  (void)world;
  const std::optional<LevelData> level =
      runs::DailyCandidate(LevelConfig::Instance(), date, candidate);
  if (!level) return "null";
  g_record = std::to_string(level->SceneId) + ":";
  for (const LevelCellData& cell : level->Cell) {
    g_record += " " + (cell.Data.empty() ? std::string("?") : cell.Data.front());
  }
  return g_record.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_trace() {
  if (g_app == nullptr) return "null";
  g_record = TraceRecord(g_app->World(), g_app->FramesRun(), g_app->World().Time()).dump();
  return g_record.c_str();
}
