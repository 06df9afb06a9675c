// The same game at every display frame rate: every level the game plays, with one seed and
// one timed input script, played at display frame times from 1/240 s to 1/5 s and at
// random frame times in between, shows the same game state, swarm size, swarm position,
// diamonds, endless marker and money at every step that two runs both show.
#include <fstream>
#include <map>
#include <random>

#include "app/trace_writer.h"
#include "engine/scene/scene_object.h"
#include "swarm/shoal_sperm.h"
#include "tests/support/case_name.h"
#include "whole_game.h"

namespace e2e {
namespace {

// Long enough for every level to end (won or lost) and show its result screen.
constexpr double kGameSeconds = 60.0;

// What the runs must agree on after a step.
std::string Snapshot(engine::World& world) {
  nlohmann::ordered_json r = TraceRecord(world, 0, world.Time());
  r.erase("frame");
  const Game* game = Game::Instance();
  const ShoalSperm* swarm = game != nullptr ? game->GetShoalSperm() : nullptr;
  if (swarm != nullptr) {
    const engine::Vec3 at = swarm->Owner().Position();
    r["swarm"] = {at.x, at.y, at.z};
  }
  return r.dump();
}

struct RateRun {
  std::string name;
  std::map<uint64_t, std::string> by_step;  // the state after each display frame's last step
  bool ended = false;                       // a result (won or lost) was reached
  int max_swarm = 0;
};

class EveryLevel : public WholeGame, public ::testing::WithParamInterface<int> {
 protected:
  void WriteInput() {
    // Press to start, then drag a little to either side: into the gates beside the middle
    // gap of each row, and on into what stands behind them.
    std::ofstream(input_) << R"({"t": 1.4, "type": "down", "x": 375, "y": 500})"
                             "\n"
                          << R"({"t": 1.6, "type": "move", "x": 355, "y": 500})"
                             "\n"
                          << R"({"t": 6.0, "type": "move", "x": 395, "y": 500})"
                             "\n"
                          << R"({"t": 12.0, "type": "move", "x": 360, "y": 500})"
                             "\n";
  }

  // Plays the level from a fresh save with display frame times from `next_dt`.
  template <class NextDt>
  RateRun Play(const std::string& name, NextDt next_dt) {
    std::filesystem::remove_all(data_dir_ / "prefs.json");
    std::filesystem::remove_all(data_dir_ / "prefs.json.bak");
    SaveBeforeBoot("{\"money\":0,\"level\":" + std::to_string(GetParam()) + "}");
    AppOptions options = Options();
    options.seed = 11;
    options.input = input_;
    GameApp app(options);
    std::string error;
    EXPECT_TRUE(app.Boot(MS_RESOURCES_DIR, error)) << error;
    RateRun run;
    run.name = name;
    engine::World& world = app.World();
    EXPECT_EQ(world.StepLength(), engine::World::kDefaultStepLength);
    while (world.Time() < kGameSeconds) {
      app.Frame(next_dt());
      run.by_step[world.FrameCount()] = Snapshot(world);
      if (const Game* game = Game::Instance();
          game != nullptr && game->GetShoalSperm() != nullptr) {
        run.max_swarm = std::max(run.max_swarm, game->GetShoalSperm()->SpermCount());
      }
      const Game::State state = State();
      if (state == Game::State::Win || state == Game::State::Lose) run.ended = true;
    }
    return run;
  }

  std::filesystem::path input_ = data_dir_ / "input.jsonl";
};

TEST_P(EveryLevel, PlaysTheSameAtEveryDisplayFrameTime) {
  WriteInput();
  // The reference shows every step (several display frames per step).
  const RateRun reference = Play("1/240 s", [] { return 1.0f / 240.0f; });
  ASSERT_TRUE(reference.ended) << "level " << GetParam() << " did not end in " << kGameSeconds
                               << " s of game time";
  ASSERT_EQ(reference.by_step.size(), reference.by_step.rbegin()->first + 1)
      << "the reference missed steps";
  ASSERT_GT(reference.max_swarm, 1)
      << "the level was played: " << reference.by_step.rbegin()->second;

  std::vector<RateRun> runs;
  for (const int fps : {144, 120, 60, 30, 15, 5}) {
    runs.push_back(
        Play("1/" + std::to_string(fps) + " s", [fps] { return 1.0f / static_cast<float>(fps); }));
  }
  std::mt19937 rng(static_cast<uint32_t>(GetParam()));
  std::uniform_real_distribution<float> uneven(1.0f / 144.0f, 1.0f / 5.0f);
  runs.push_back(Play("uneven 1/144 to 1/5 s", [&] { return uneven(rng); }));

  for (const RateRun& run : runs) {
    SCOPED_TRACE("level " + std::to_string(GetParam()) + " at " + run.name);
    EXPECT_TRUE(run.ended);
    size_t compared = 0;
    for (const auto& [step, seen] : run.by_step) {
      const auto expected = reference.by_step.find(step);
      if (expected == reference.by_step.end()) continue;
      ++compared;
      ASSERT_EQ(seen, expected->second) << "after step " << step;
    }
    // Even the slowest display shows a step every fifth of a second.
    EXPECT_GE(compared, static_cast<size_t>(kGameSeconds * 5.0) - 1);
  }
}

// The levels the game plays: the saved level numbers 1 to 30 of the shipped table.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 31),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
