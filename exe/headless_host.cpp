#include <cstdio>

#include "app/game_app.h"
#include "exe/hosts.h"
#include "tools/daily_tool.h"
#include "tools/held_swarm.h"

int RunHeadless(const AppOptions& options, const std::filesystem::path& resources) {
  DailyChoice daily;
  std::string error;
  if (options.daily && options.replay.empty() &&
      !ChooseDaily(resources, options.date.empty() ? runs::TodayUtc() : options.date, daily,
                   error)) {
    std::fprintf(stderr, "morrowseed: the day's level: %s\n", error.c_str());
  }
  GameApp app(options);
  if (!app.Boot(resources, error)) {
    std::fprintf(stderr, "morrowseed: %s\n", error.c_str());
    return 1;
  }
  if (daily.accepted) OfferDaily(app, *daily.accepted);
  if ((options.bot || options.hold_members > 0) && !app.Replaying()) {
    app.SetFrameHook(QaFrameHook(options));
  }
  // Without --frames a headless run plays until its input has been replayed and a little
  // more (a replay until its result has shown); tests and tools always pass --frames.
  const int64_t frames = options.frames.value_or(60 * 60 * 10);
  for (int64_t i = 0; i < frames; ++i) {
    app.Frame(options.dt);
    if (!options.frames && app.ReplayResult()) break;
  }
  if (!app.Replaying()) return 0;
  const auto& outcome = app.ReplayResult();
  std::printf("%s\n", outcome ? outcome->summary.c_str() : "replay: the run had not ended");
  return outcome && outcome->same ? 0 : 3;
}
