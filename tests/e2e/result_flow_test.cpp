// A level played to its result screen, and what each button saves and starts next.
#include <algorithm>
#include <string>

#include "game/level_config.h"
#include "game/runway.h"
#include "game/user.h"
#include "ui/game_lose_ui.h"
#include "ui/game_win_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

// The number of cells the level table gives the entry that saved level `level` plays.
size_t CellsOfLevel(int level) {
  const auto& levels = LevelConfig::Instance().Level;
  return levels[static_cast<size_t>(Game::ChooseLevel(levels, level))].Cell.size();
}

TEST_F(WholeGame, WonLevelCollectedPaysTheRewardFormulaSavesAndStartsTheNextLevel) {
  BotOptions bot;
  bot.answer_results = false;
  BootWithBot(Options(), bot);
  ASSERT_TRUE(RunUntil([] { return Shown<GameWinUI>() != nullptr; }, 90.0))
      << "the bot did not win level 1; state " << GameStateName(State());
  ASSERT_FALSE(SavedText().has_value()) << "nothing is saved before a button is pressed";

  Game* won = Game::Instance();
  const int diamonds = won->RunTimeData().Diamonds;
  const int endless = won->RunTimeData().EndLessPos;
  const int level = User::Instance().Data().level;
  EXPECT_EQ(level, 1);
  EXPECT_GT(endless, 0) << "level 1 ends in the endless stretch";
  float needle = 0.0f;
  Click("RewardBtn", [&] { needle = Shown<GameWinUI>()->RewardTween->Owner().LocalPosition().x; });

  const int reward = (diamonds + level) * endless * GameWinUI::Multiplier(needle);
  EXPECT_EQ(SavedText().value_or("(none)"),
            "{\"money\":" + std::to_string(reward) + ",\"level\":2}");
  EXPECT_NE(std::find(log_.Lines().begin(), log_.Lines().end(), "奖励：" + std::to_string(reward)),
            log_.Lines().end());

  // The next level is there at once, ready for its first press.
  const Game* next = Game::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, won);
  EXPECT_EQ(next->GameState(), Game::State::Ready);
  EXPECT_EQ(User::Instance().Data().level, 2);
  EXPECT_EQ(next->GetRunway()->Cells.size(), CellsOfLevel(2));
}

// The idle player (one press, no steering) loses level 3 at its first gates.
class LostLevel : public WholeGame {
 protected:
  void LoseLevelThree() {
    SaveBeforeBoot(R"({"money":7,"level":3})");
    BotOptions idle;
    idle.steer = false;
    idle.answer_results = false;
    BootWithBot(Options(), idle);
    ASSERT_TRUE(RunUntil([] { return Shown<GameLoseUI>() != nullptr; }, 60.0))
        << "the idle player did not lose level 3; state " << GameStateName(State());
    lost_ = Game::Instance();
  }
  const Game* lost_ = nullptr;
};

TEST_F(LostLevel, AQuickTapOnRetryWithinOneDisplayFrameRetries) {
  LoseLevelThree();
  app_->SetFrameHook(nullptr);  // the bot lets go; the finger below is the only input
  Frame();
  const std::optional<engine::Vec2> retry = engine::ScreenCentreOf(World(), "RetryBtn");
  ASSERT_TRUE(retry.has_value());
  // As a host reports it: pressed and lifted 5 ms apart, both between two display frames.
  const double frame_start = 50.0;
  engine::QueuePointerEvents(World(),
                             {{engine::PointerEvent::Kind::Down, *retry, frame_start + 0.003},
                              {engine::PointerEvent::Kind::Up, *retry, frame_start + 0.008}},
                             frame_start, kFrame);
  Frames(2);
  const Game* again = Game::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, lost_) << "the tap did not click Retry";
  EXPECT_EQ(again->GameState(), Game::State::Ready);
  EXPECT_EQ(User::Instance().Data().level, 3);
}

// Each lose-screen button after level 3 is lost with 7 money: the record it leaves and the
// level it starts next, ready for its first press.
struct LoseButton {
  const char* button;
  const char* saved;
  int next_level;
};

class LostLevelButton : public LostLevel, public ::testing::WithParamInterface<LoseButton> {};

TEST_P(LostLevelButton, SavesWhatItShouldAndStartsTheNextGame) {
  const LoseButton& c = GetParam();
  LoseLevelThree();
  Click(c.button);
  EXPECT_EQ(SavedText().value_or("(none)"), c.saved);
  const Game* next = Game::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, lost_);
  EXPECT_EQ(next->GameState(), Game::State::Ready);
  EXPECT_EQ(User::Instance().Data().level, c.next_level);
  EXPECT_EQ(next->GetRunway()->Cells.size(), CellsOfLevel(c.next_level));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LostLevelButton,
    ::testing::Values(
        // Retry saves nothing (the record stays as it was) and plays level 3 again.
        LoseButton{"RetryBtn", R"({"money":7,"level":3})", 3},
        // Skip saves the next level and keeps the money.
        LoseButton{"SkipBtn", R"({"money":7,"level":4})", 4}),
    [](const ::testing::TestParamInfo<LoseButton>& info) {
      return std::string(info.param.button);
    });

}  // namespace
}  // namespace e2e
