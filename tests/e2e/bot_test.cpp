// The autoplay player: its reading of the gates, and its play on the real track.
#include <filesystem>

#include "game/runway.h"
#include "game/user.h"
#include "swarm/shoal_sperm.h"
#include "tests/support/case_name.h"
#include "ui/game_win_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

struct GateCase {
  const char* label;
  int count;
  int expected;
};

class GateOutcomeTable : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateOutcomeTable, MatchesWhatTheGateDoesToTheSwarm) {
  const GateCase& c = GetParam();
  EXPECT_EQ(GateOutcome(c.label, c.count), c.expected) << c.label << " on " << c.count;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GateOutcomeTable,
    ::testing::Values(GateCase{"+10", 5, 15}, GateCase{"+ 10", 5, 15}, GateCase{"-5", 3, 0},
                      GateCase{"-3", 10, 7}, GateCase{"x3", 10, 30}, GateCase{"x2", 200, 251},
                      GateCase{"x0", 9, 9}, GateCase{"÷2", 7, 3}, GateCase{"÷3", 1, 1},
                      GateCase{"÷-2", 8, 1}, GateCase{"÷0", 8, 8}, GateCase{"+-3", 4, 4},
                      GateCase{"-2.5", 4, 4}, GateCase{"?4", 4, 4}, GateCase{"+", 4, 4},
                      GateCase{"+5", 250, 251}),
    [](const auto& info) {
      return test_support::IndexedCaseName(
          info, std::string(info.param.label) + " on " + std::to_string(info.param.count));
    });

// Level 3 opens with "+6 | -4" and an obstacle on the right: a swarm of one that takes
// the "+6" and keeps clear of the rest reaches the second cell with seven members; the
// idle swarm of one on the centre line passes between the gates and takes neither.
class BotOnTrack : public WholeGame {
 protected:
  int MembersAtSecondCell(bool steer) {
    SaveBeforeBoot(R"({"money":0,"level":3})");
    BotOptions bot;
    bot.steer = steer;
    bot.answer_results = false;
    BootWithBot(Options(), bot);
    EXPECT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 5.0));
    const Game* game = Game::Instance();
    const RunwayCell* second = game->GetRunway()->Cells.at(1).Get();
    const float second_z = second->Owner().Position().z;
    const ShoalSperm* shoal = game->GetShoalSperm();
    RunUntil(
        [&] { return State() != Game::State::Runing || shoal->Owner().Position().z >= second_z; },
        20.0);
    return State() == Game::State::Runing ? shoal->SpermCount() : 0;
  }
};

TEST_F(BotOnTrack, TakesTheBetterGateAndKeepsClearOfTheObstacle) {
  EXPECT_EQ(MembersAtSecondCell(true), 7);
}

TEST_F(BotOnTrack, IdlePlayerPassesBetweenTheGates) {
  EXPECT_EQ(MembersAtSecondCell(false), 1);
}

// A row that stands still until the swarm is a few frames away (its tween starts when the
// swarm crosses the cell's first third), then jumps its "+9" gate over to the left and
// puts its "-9" gate where the "+9" stood. A swarm of one that aims where the
// "+9" is now meets the "-9" and is lost; the bot that reads the row's tween is already on
// the left when the row arrives, and wins.
class BotBeforeAMovingRow : public WholeGame {
 protected:
  BotBeforeAMovingRow() {
    std::filesystem::copy(MS_RESOURCES_DIR, Resources(), std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(MS_TEST_DATA_DIR) / "e2e" / "moving_row",
                          Resources(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  ~BotBeforeAMovingRow() override {
    std::error_code ignored;
    std::filesystem::remove_all(Resources(), ignored);
  }
  std::filesystem::path Resources() const {
    return std::filesystem::temp_directory_path() /
           ("ms_e2e_moving_row_" + std::to_string(::getpid()));
  }

  struct Outcome {
    Game::State result = Game::State::None;
    int after_row = 0;  // members once the swarm has passed the row (0: lost there)
  };
  Outcome Play(bool predict_motion) {
    SaveBeforeBoot(R"({"money":0,"level":1})");
    AppOptions options = Options();
    options.resources = Resources();
    BotOptions bot;
    bot.predict_motion = predict_motion;
    bot.answer_results = false;
    BootWithBot(options, bot);
    EXPECT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 5.0));
    const ShoalSperm* shoal = Game::Instance()->GetShoalSperm();
    Outcome outcome;
    RunUntil([&] { return State() != Game::State::Runing || shoal->Owner().Position().z > 13.0f; },
             20.0);
    outcome.after_row = State() == Game::State::Runing ? shoal->SpermCount() : 0;
    RunUntil([] { return State() == Game::State::Win || State() == Game::State::Lose; }, 60.0);
    outcome.result = State();
    return outcome;
  }
};

TEST_F(BotBeforeAMovingRow, AimingWhereTheGateIsNowLosesTheSwarm) {
  const Outcome outcome = Play(false);
  EXPECT_EQ(outcome.after_row, 0);
  EXPECT_EQ(outcome.result, Game::State::Lose);
}

TEST_F(BotBeforeAMovingRow, AimingWhereTheGateWillBeWins) {
  const Outcome outcome = Play(true);
  EXPECT_EQ(outcome.after_row, 10) << "it took the +9";
  EXPECT_EQ(outcome.result, Game::State::Win);
}

TEST_F(WholeGame, BotPlaysOnThroughWinsAndCollectsAtTheGaugesBestZone) {
  auto bot = std::make_shared<AutoplayBot>();
  Boot(Options()).SetFrameHook([bot](engine::World& world) { bot->Step(world); });
  ASSERT_TRUE(RunUntil([] { return Shown<GameWinUI>() != nullptr; }, 90.0))
      << "state " << GameStateName(State());
  const GameRunTimeData won = Game::Instance()->RunTimeData();
  ASSERT_TRUE(RunUntil([] { return User::Instance().Data().level == 2; }, 5.0));
  EXPECT_EQ(bot->Clicks("RewardBtn"), 1);
  // It waits for the needle to cross the x5 zone (|x| < 48) before it collects.
  EXPECT_EQ(User::Instance().Data().money, (won.Diamonds + 1) * won.EndLessPos * 5);
  const Game* next = Game::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GameState(), Game::State::Ready);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 3.0))
      << "it starts the next level";
}

}  // namespace
}  // namespace e2e
