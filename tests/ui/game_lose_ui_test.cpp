// The lose screen: skip advances and saves; retry plays the same level and saves nothing.
#include "ui/game_lose_ui.h"

#include <gtest/gtest.h>

#include "result_screen_fixture.h"
#include "tests/support/case_name.h"

#include <array>

namespace ui_test {
namespace {

class GameLoseUITest : public ResultScreenFixture {
 protected:
  void ShowLose() { ASSERT_NE(Root().ShowUI<GameLoseUI>("UI/GameLoseUI"), nullptr); }
};

// Each button of a lost level 7 with 30 money: what the player keeps, what is saved, and
// which level is created next. Either way the lost game goes and the screen closes.
struct LoseButtonCase {
  const char* button;
  int32_t level;
  std::optional<std::string> saved;
  const char* next_game;
};

class GameLoseButtonTest : public GameLoseUITest,
                           public ::testing::WithParamInterface<LoseButtonCase> {};

TEST_P(GameLoseButtonTest, KeepsTheMoneySavesAsItShouldAndCreatesTheNextGame) {
  const LoseButtonCase& c = GetParam();
  StartLevel(7, 4, 0, /*money=*/30);
  const engine::Ref<Game> lost = Game::Instance();
  ShowLose();
  ClickOn(c.button);
  EXPECT_EQ(User::Instance().Data().level, c.level);
  EXPECT_EQ(User::Instance().Data().money, 30);
  EXPECT_EQ(Saved(), c.saved);
  EXPECT_EQ(GameName(), c.next_game);
  EXPECT_FALSE(lost);  // the lost level's game is gone
  EXPECT_EQ(Root().FindUI<GameLoseUI>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameLoseButtonTest,
                         ::testing::Values(
                             // Skip advances the level and saves it at once.
                             LoseButtonCase{"SkipBtn", 8, R"({"money":30,"level":8})",
                                            "Morrowseed_8"},
                             // Retry plays the same level again and saves nothing.
                             LoseButtonCase{"RetryBtn", 7, std::nullopt, "Morrowseed_7"}),
                         [](const ::testing::TestParamInfo<LoseButtonCase>& info) {
                           return std::string(info.param.button);
                         });

// The screen says what emptied the swarm: the cause the game recorded last, read when the
// screen is shown.
struct CauseCase {
  MemberLoss cause;
  const char* line;
};

class GameLoseUICause : public GameLoseUITest, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(GameLoseUICause, SaysWhatEndedTheRun) {
  const CauseCase& c = GetParam();
  StartLevel(3, 0, 0);
  Game::RecordMemberLoss(c.cause == MemberLoss::Hazard ? MemberLoss::Gate : MemberLoss::Hazard);
  Game::RecordMemberLoss(c.cause);  // the latest loss is the one told
  ShowLose();
  GameLoseUI* screen = Root().FindUI<GameLoseUI>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->CauseText->Text(), c.line);
  EXPECT_EQ(screen->TipText->Text(), GameLoseUI::TipLine(c.cause));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, GameLoseUICause,
    ::testing::Values(CauseCase{MemberLoss::Gate, "A gate took your last swimmers"},
                      CauseCase{MemberLoss::Barrier, "A barrier took your last swimmers"},
                      CauseCase{MemberLoss::Hazard, "A hazard caught your last swimmers"},
                      CauseCase{MemberLoss::None, "No swimmers left"}),
    [](const auto& info) {
      return test_support::CaseName(
          std::array{"None", "Gate", "Barrier", "Hazard"}[static_cast<int>(info.param.cause)]);
    });

}  // namespace
}  // namespace ui_test
