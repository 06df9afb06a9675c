// The ghost of the best run: kept after a win under its own key (the saved record stays as
// it is), drawn as a faint swarm when the level is played again, hidden by the start
// screen's toggle, and touching nothing of the run.
#include <fstream>
#include <iterator>

#include "engine/runtime/render_frame_builder.h"
#include "game/ghost_setting.h"
#include "runs/ghost_keeper.h"
#include "whole_game.h"

namespace e2e {
namespace {

constexpr const char* kGhostKey = "Morrowseed_GHOSTS";

class GhostRun : public WholeGame {
 protected:
  // Plays level 1 with the bot until its win screen shows.
  void WinLevelOne() {
    BotOptions bot;
    bot.answer_results = false;
    BootWithBot(Options(), bot);
    ASSERT_TRUE(RunUntil([] { return State() == Game::State::Win; }, 200.0));
    Frames(2);
    Click("SkipBtn");  // collects the reward: the record is saved
    app_.reset();
  }

  std::optional<std::string> StoredGhosts() const {
    const engine::FilePreferenceStore store(data_dir_);
    return store.Get(kGhostKey);
  }

  // Mesh draws of the ghost's material (Materials/Ghost) in a frame of the current world.
  size_t GhostDraws() {
    engine::RenderFrame frame;
    engine::BuildRenderFrame(World(), engine::Vec2(750, 1334), frame);
    size_t n = 0;
    for (const engine::MeshDraw& d : frame.meshes) {
      const engine::ColorRGBA c = d.material.color;
      if (d.material.transparent && c.r == 0.85f && c.g == 0.95f && c.a == 0.35f) ++n;
    }
    return n;
  }
};

TEST_F(GhostRun, IsKeptAfterAWinAndDrawnWhenTheLevelIsPlayedAgain) {
  WinLevelOne();
  const std::optional<std::string> saved = SavedText();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->find("ghost"), std::string::npos) << "the saved record holds no ghost";
  EXPECT_EQ(nlohmann::json::parse(*saved).size(), 2u) << *saved;
  const std::optional<std::string> ghosts = StoredGhosts();
  ASSERT_TRUE(ghosts.has_value());
  EXPECT_LE(ghosts->size(), 4200u) << "one level's ghost";

  // Played again: level 1 with its ghost; the run goes as it does without one.
  SaveBeforeBoot(R"({"money":0,"level":1})");
  Boot(Options());
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 10.0));
  GhostKeeper* keeper = GhostKeeper::Find(World());
  ASSERT_NE(keeper, nullptr);
  ASSERT_NE(keeper->ShownGhost(), nullptr);
  EXPECT_GT(GhostDraws(), 0u);
  Click("GhostBtn");
  EXPECT_FALSE(GhostsShown());
  EXPECT_EQ(State(), Game::State::Ready) << "the toggle does not start the run";
  EXPECT_EQ(GhostDraws(), 0u) << "the toggle hides it";
  Click("GhostBtn");
  EXPECT_TRUE(GhostsShown());
  EXPECT_GT(GhostDraws(), 0u);
}

TEST_F(GhostRun, ChangesNothingOfTheRun) {
  // The same seed and bot with and without a kept ghost: the same game, step for step.
  std::vector<std::string> traces;
  for (int run = 0; run < 2; ++run) {
    if (run == 1) WinLevelOne();
    SaveBeforeBoot(R"({"money":0,"level":1})");
    AppOptions options = Options();
    options.trace = data_dir_ / ("trace" + std::to_string(run) + ".jsonl");
    BotOptions bot;
    bot.answer_results = false;
    BootWithBot(options, bot);
    ASSERT_TRUE(RunUntil([] { return State() == Game::State::Win; }, 200.0));
    if (run == 1) {
      EXPECT_NE(GhostKeeper::Find(World())->ShownGhost(), nullptr);
    }
    app_.reset();
    std::ifstream in(options.trace);
    traces.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace e2e
