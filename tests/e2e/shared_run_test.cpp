// A won run shared as a code: written by --share-out, played back exactly from a fresh
// world at any display frame time, refused when changed or made on other levels, and the
// viewer's saved progress is never touched.
#include <fstream>
#include <map>
#include <sstream>

#include "engine/ui/pointer_input.h"
#include "runs/run_code.h"
#include "runs/run_recorder.h"
#include "whole_game.h"

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SharedRun : public WholeGame {
 protected:
  // Plays with the bot at the shipped step from a fresh save until it has won `wins`
  // levels in one session; the codes --share-out wrote.
  std::vector<std::string> PlayAndShare(int wins, int width = 0, int height = 0) {
    AppOptions options = Options();
    if (width > 0) {
      options.width = width;
      options.height = height;
    }
    options.dt = 1.0f / 60.0f;
    options.share_out = data_dir_ / "codes.txt";
    app_ = std::make_unique<GameApp>(options);
    std::string error;
    EXPECT_TRUE(app_->Boot(MS_RESOURCES_DIR, error)) << error;
    app_->SetFrameHook(MakeBotHook());
    while (Lines(options.share_out).size() < static_cast<size_t>(wins) && Time() < 400.0) {
      app_->Frame(options.dt);
    }
    app_.reset();
    return Lines(options.share_out);
  }

  // Replays `code` in a fresh world at display frames of `dt`; the trace rows by game
  // time (without the display frame number) and how the replay ended.
  // With `screen`, the game sees that screen size from the first frame on, as on a browser
  // canvas of another size than the recording's.
  std::map<double, std::string> Replay(const std::string& code, float dt,
                                       std::optional<ReplayOutcome>& outcome,
                                       std::optional<engine::Vec2> screen = std::nullopt,
                                       float pixel_ratio = 1.0f) {
    const std::filesystem::path viewer = data_dir_ / "viewer";
    std::filesystem::create_directories(viewer);
    AppOptions options = Options();
    options.data_dir = viewer;
    options.dt = dt;
    options.replay = code;
    options.trace = viewer / "trace.jsonl";
    auto app = std::make_unique<GameApp>(options);
    std::string error;
    EXPECT_TRUE(app->Boot(MS_RESOURCES_DIR, error)) << error;
    while (!app->ReplayResult() && app->World().Time() < 200.0) {
      // As a host does: the screen in pixels, then the ratio.
      if (screen) engine::PointerInput::Of(app->World()).SetScreenSize(*screen * pixel_ratio);
      engine::PointerInput::Of(app->World()).SetPixelRatio(pixel_ratio);
      app->Frame(dt);
    }
    outcome = app->ReplayResult();
    app.reset();
    std::map<double, std::string> rows;
    std::ifstream in(options.trace);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json row = nlohmann::json::parse(line);
      const double t = row["t"].get<double>();
      row.erase("frame");
      rows[t] = row.dump();
    }
    const engine::FilePreferenceStore store(viewer);
    EXPECT_FALSE(store.Get(kSaveKey).has_value()) << "the replay saved into the viewer's store";
    return rows;
  }
};

// Level 1 is won by the same gates whatever the screen's width does to the steering: on a
// screen of another size the replay still comes out as recorded (the verdict is the game's
// input and outcome, never the screen size itself).
TEST_F(SharedRun, OnAScreenOfAnotherSizeTheVerdictIsTheGamesOutcome) {
  const std::vector<std::string> codes = PlayAndShare(1);
  ASSERT_EQ(codes.size(), 1u);
  runs::SharedRun run;
  ASSERT_EQ(runs::DecodeRunCode(codes[0], run), runs::RunCodeStatus::kOk);
  ASSERT_EQ(run.level, 1);
  std::optional<ReplayOutcome> outcome;
  const engine::Vec2 other(static_cast<float>(run.width) - 15.0f,
                           static_cast<float>(run.height) + 124.0f);
  Replay(codes[0], 1.0f / 60.0f, outcome, other);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->won);
  EXPECT_TRUE(outcome->same) << outcome->summary;
}

// A canvas of the phone's size and drawing ratio, as a browser gives a replay.
struct Canvas {
  float width = 0.0f;  // in screen points
  float height = 0.0f;
  float ratio = 1.0f;  // pixels per point
};

// Runs recorded on one screen replay as recorded on canvases of every shape, size and
// pixel ratio: the game reads the recorded input as it read it while played.
TEST_F(SharedRun, RunsRecordedOnOneScreenReplayTheSameOnAnyCanvas) {
  const std::vector<std::string> codes = PlayAndShare(3, 405, 720);
  ASSERT_EQ(codes.size(), 3u) << "the bot won three levels";
  const Canvas canvases[] = {
      {390.0f, 844.0f, 1.0f}, {390.0f, 844.0f, 2.0f},   {844.0f, 390.0f, 3.0f},
      {320.0f, 568.0f, 2.0f}, {1920.0f, 1080.0f, 1.0f},
  };
  for (const std::string& code : codes) {
    runs::SharedRun run;
    ASSERT_EQ(runs::DecodeRunCode(code, run), runs::RunCodeStatus::kOk);
    ASSERT_EQ(run.width, 405u);
    ASSERT_EQ(run.height, 720u);
    for (const Canvas& c : canvases) {
      SCOPED_TRACE("level " + std::to_string(run.level) + " on " + std::to_string(int(c.width)) +
                   "x" + std::to_string(int(c.height)) + "@" + std::to_string(int(c.ratio)));
      std::optional<ReplayOutcome> outcome;
      Replay(code, 1.0f / 60.0f, outcome, engine::Vec2(c.width, c.height), c.ratio);
      ASSERT_TRUE(outcome.has_value());
      EXPECT_TRUE(outcome->won) << outcome->summary;
      EXPECT_TRUE(outcome->same) << outcome->summary;
      std::filesystem::remove_all(data_dir_ / "viewer");
    }
  }
}

TEST_F(SharedRun, AWonRunPlaysBackTheSameAtEveryDisplayFrameTime) {
  const std::vector<std::string> codes = PlayAndShare(2);
  ASSERT_EQ(codes.size(), 2u) << "the bot won levels 1 and 2";
  for (const std::string& code : codes) {
    runs::SharedRun run;
    ASSERT_EQ(runs::DecodeRunCode(code, run), runs::RunCodeStatus::kOk);
    EXPECT_LE(code.size(), 1536u) << "level " << run.level;
  }
  // The second was played after the first in the same world: its game is still given by
  // its own seed and input alone.
  const std::string& code = codes[1];
  std::vector<std::map<double, std::string>> traces;
  for (const float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
    std::optional<ReplayOutcome> outcome;
    traces.push_back(Replay(code, dt, outcome));
    ASSERT_TRUE(outcome.has_value()) << "the replay ended at 1/" << 1.0f / dt << " s";
    EXPECT_TRUE(outcome->won);
    EXPECT_TRUE(outcome->same) << outcome->summary;
  }
  size_t common = 0;
  for (const auto& [t, row] : traces[1]) {
    const auto same = traces[0].find(t);
    if (same == traces[0].end()) continue;
    ++common;
    ASSERT_EQ(row, same->second) << "the replays part at t = " << t;
  }
  EXPECT_GT(common, 300u) << "the replays share most of their steps";
  EXPECT_NE(traces[0].rbegin()->second.find("\"state\":\"Win\""), std::string::npos);
}

TEST_F(SharedRun, AChangedCodeOrACodeOfOtherLevelsDoesNotPlay) {
  const std::vector<std::string> codes = PlayAndShare(1);
  ASSERT_EQ(codes.size(), 1u);
  runs::SharedRun run;
  ASSERT_EQ(runs::DecodeRunCode(codes[0], run), runs::RunCodeStatus::kOk);
  run.content_version += 1;
  std::string changed = codes[0];
  changed[changed.size() / 3] = changed[changed.size() / 3] == 'x' ? 'y' : 'x';
  const std::vector<std::pair<std::string, std::string>> cases = {
      {runs::EncodeRunCode(run), std::string(runs::kOtherVersionMessage)},
      {changed, std::string(runs::RunCodeMessage(runs::RunCodeStatus::kDamaged))},
  };
  for (const auto& [code, message] : cases) {
    AppOptions options = Options();
    options.replay = code;
    GameApp app(options);
    std::string error;
    EXPECT_FALSE(app.Boot(MS_RESOURCES_DIR, error));
    EXPECT_EQ(error, message);
  }
}

TEST_F(SharedRun, TheWinScreenSharesTheRunJustWonAndNotInAReplay) {
  BotOptions bot;
  bot.answer_results = false;
  BootWithBot(Options(), bot);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Win; }, 200.0));
  Frames(2);
  ASSERT_TRUE(engine::ScreenCentreOf(World(), "ShareBtn").has_value());
  testing::internal::CaptureStdout();
  Click("ShareBtn");
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(printed.rfind("Share run: ", 0), 0u) << printed;
  const std::string code = printed.substr(11, printed.find('\n') - 11);
  runs::SharedRun run;
  ASSERT_EQ(runs::DecodeRunCode(code, run), runs::RunCodeStatus::kOk);
  EXPECT_EQ(run.level, 1);
  EXPECT_EQ(State(), Game::State::Win) << "sharing leaves the win screen as it is";
  app_.reset();

  // The replay's win screen offers no sharing: its run is not the viewer's.
  AppOptions options = Options();
  options.replay = code;
  Boot(options);  // at the step the run was recorded at
  ASSERT_TRUE(RunUntil([&] { return app_->ReplayResult().has_value(); }, 200.0));
  EXPECT_TRUE(app_->ReplayResult()->same) << app_->ReplayResult()->summary;
  Frames(2);
  EXPECT_FALSE(engine::ScreenCentreOf(World(), "ShareBtn").has_value());
}

}  // namespace
}  // namespace e2e
