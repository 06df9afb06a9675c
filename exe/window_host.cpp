// The play command in a window (desktop) or in the page's canvas (web): the host's loop
// calls one frame body that feeds the pointer, runs the game's frame and draws it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/game_app.h"
#include "app/platform_page.h"
#include "engine/debug/debug_draw.h"
#include "engine/host/host.h"
#include "engine/host/host_audio.h"
#include "engine/platform/platform_backend.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/render_frame_builder.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_layout.h"
#include "exe/hosts.h"
#include "runs/run_code.h"
#include "tools/daily_tool.h"
#include "tools/held_swarm.h"

namespace {

// Everything the frame body uses lives here, on the heap: on the web the loop outlives main.
struct WindowSession {
  std::unique_ptr<engine::Host> host;
  std::unique_ptr<GameApp> app;
  engine::RenderFrame frame;
  std::filesystem::path screenshot;
  int exit_status = 0;
  // To start the player's own game again after a replay.
  AppOptions options;
  std::filesystem::path resources;
  DailyChoice daily;
  bool leave_replay = false;
  // The font the host draws with holds only the splash's glyphs until the page has written
  // the whole atlas over it (web); then the host reads it again, before the frame in which the
  // game sees it in, so that no text after the splash is drawn without its glyphs.
  std::string font_path;
  bool font_arriving = false;
};

// A real press released on the replay's "My game" button.
bool PressedBack(WindowSession& s) {
  engine::SceneObject* back = s.app->ReplayBackButton();
  const std::optional<engine::UiScreenRect> rect =
      back != nullptr ? engine::ScreenRectOf(*back) : std::nullopt;
  if (!rect) return false;
  for (const engine::PointerEvent& e : s.host->PointerEvents()) {
    if (e.kind != engine::PointerEvent::Kind::Up) continue;
    const engine::Vec2 lo = rect->Min();
    const engine::Vec2 hi = rect->Max();
    if (e.position.x >= lo.x && e.position.x <= hi.x && e.position.y >= lo.y &&
        e.position.y <= hi.y) {
      return true;
    }
  }
  return false;
}

// Boots the player's own game in place of the replay (the desktop; the web reloads).
bool StartOwnGame(WindowSession& s) {
  s.options.replay.clear();
  auto app = std::make_unique<GameApp>(s.options);
  app->UseAudio(engine::OpenHostAudio());
  s.app.reset();
  std::string error;
  if (!app->Boot(s.resources, error)) {
    std::fprintf(stderr, "morrowseed: %s\n", error.c_str());
    return false;
  }
  if (s.options.bot || s.options.hold_members > 0) app->SetFrameHook(QaFrameHook(s.options));
  if (s.daily.accepted) OfferDaily(*app, *s.daily.accepted);
  s.app = std::move(app);
  PublishForPage(s.app.get());
  return true;
}

bool FrameBody(WindowSession& s, float dt) {
  if (s.font_arriving && !engine::PlatformFontArriving()) {
    s.font_arriving = false;
    s.host->ReloadFont(s.font_path);
  }
  engine::World& world = s.app->World();
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const engine::Vec2 screen = s.host->ScreenSize();
  pointer.SetScreenSize(screen);
  // The host's pointer is in screen points; the game hits the UI in pixels of this frame's
  // drawing ratio (a change of it re-bases the held position).
  pointer.SetPixelRatio(s.host->PixelRatio());
  // With the autoplay bot the bot alone moves the pointer; a replay plays its own input.
  if (!s.app->Options().bot && !s.app->Replaying()) {
    engine::QueuePointerEvents(world, s.host->PointerEvents(), s.host->PreviousFrameSeconds(), dt);
  }
  if (s.app->Replaying() && PressedBack(s)) s.leave_replay = true;
  engine::DebugDraw::Of(world).enabled = s.host->DebugOverlay();

  s.app->Frame(dt);

  // Between the last two steps, by how far the display is past the last one.
  engine::BuildRenderFrame(world, screen, s.frame, world.StepAlpha());
  s.frame.debugOverlay = s.host->DebugOverlay();
  s.host->GetRenderer().Draw(s.frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
  if (s.leave_replay) {
    s.leave_replay = false;
    LeaveReplayPage();  // the web: the page without its "#run=" (nothing on the desktop)
    if (!StartOwnGame(s)) {
      s.exit_status = 1;
      return false;
    }
    return true;
  }
  if (!s.app->Done()) return true;
  if (!s.screenshot.empty()) {
    std::string error;
    if (!s.host->Screenshot(s.screenshot.string(), &error)) {
      std::fprintf(stderr, "morrowseed: %s\n", error.c_str());
      s.exit_status = 1;
    }
  }
  return false;
}

// The path this program was started from, for hints that the user can paste as they are.
std::string RunningExecutable() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error || self.empty() ? std::string("morrowseed") : self.string();
}

}  // namespace

int RunWindowed(const AppOptions& options, const std::filesystem::path& resources) {
  // The day's level, proven before the window opens (a second or two); the web page
  // proves it in a worker instead (web/proof/), as here it would hold up the page.
  DailyChoice daily;
#ifndef __EMSCRIPTEN__
  if (options.replay.empty()) {
    std::string daily_error;
    if (!ChooseDaily(resources, options.date.empty() ? runs::TodayUtc() : options.date, daily,
                     daily_error)) {
      std::fprintf(stderr, "morrowseed: the day's level: %s\n", daily_error.c_str());
    }
  }
#endif
  engine::HostOptions host_options;
  host_options.title = "Morrowseed";
  host_options.fontPath = (resources / "fonts" / "ui.msfont").string();
  if (options.size_given) {
    host_options.windowWidth = options.width;
    host_options.windowHeight = options.height;
  }
  // A replay's presses land where they did only on a screen of the recorded size: the
  // window takes it.
  runs::SharedRun shared;
  if (!options.replay.empty() &&
      runs::DecodeRunCode(options.replay, shared) == runs::RunCodeStatus::kOk &&
      shared.width >= 16 && shared.height >= 16 && shared.width <= 16384 &&
      shared.height <= 16384) {
    host_options.windowWidth = static_cast<int>(shared.width);
    host_options.windowHeight = static_cast<int>(shared.height);
  }
  // A run of a given length (screenshots) steps at the fixed frame time, so that it is
  // the same run every time; play otherwise follows real time.
  if (options.frames) host_options.fixedFrameTime = options.dt;
  engine::HostCreateResult created = engine::Host::Create(host_options);
  if (!created.host) {
    std::fprintf(stderr,
                 "morrowseed: cannot open a window (%s). Play headless with "
                 "`%s --headless --bot --frames 3600`, or in the browser (docs/web.md).\n",
                 created.message.c_str(), RunningExecutable().c_str());
    return 1;
  }
  auto* session = new WindowSession();  // lives as long as the loop (for ever on the web)
  session->host = std::move(created.host);
  session->app = std::make_unique<GameApp>(options);
  session->screenshot = options.screenshot;
  session->app->UseAudio(engine::OpenHostAudio());
  session->options = options;
  session->resources = resources;
  session->daily = daily;
  session->font_path = host_options.fontPath;
  session->font_arriving = engine::PlatformFontArriving();
  std::string error;
  if (!session->app->Boot(resources, error)) {
    // A refused code on the web: the page says why and plays the player's own game.
    if (options.replay.empty() || !TellPagePlayer(error) || !StartOwnGame(*session)) {
      std::fprintf(stderr, "morrowseed: %s\n", error.c_str());
      delete session;
      return 1;
    }
  }
  if ((options.bot || options.hold_members > 0) && !session->app->Replaying()) {
    session->app->SetFrameHook(QaFrameHook(options));
  }
  if (daily.accepted) OfferDaily(*session->app, *daily.accepted);
  PublishForPage(session->app.get());
  session->host->Run([session](float dt) { return FrameBody(*session, dt); });
  const int status = session->exit_status;
  delete session;
  return status;
}
