// The lose screen: skip advances and saves; retry plays the same level and saves nothing.
#include "ui/game_lose_ui.h"

#include <gtest/gtest.h>

#include "result_screen_fixture.h"

namespace ui_test {
namespace {

class GameLoseUITest : public ResultScreenFixture {
 protected:
  void ShowLose() { ASSERT_NE(Root().ShowUI<GameLoseUI>("UI/GameLoseUI"), nullptr); }
};

TEST_F(GameLoseUITest, SkipAdvancesTheLevelKeepsTheMoneyAndSaves) {
  StartLevel(7, 4, 0, /*money=*/30);
  ShowLose();
  ClickOn("SkipBtn");
  EXPECT_EQ(User::Instance().Data().level, 8);
  EXPECT_EQ(User::Instance().Data().money, 30);
  EXPECT_EQ(Saved(), std::optional<std::string>(R"({"money":30,"level":8})"));
  EXPECT_EQ(GameName(), "Morrowseed_8");
  EXPECT_EQ(Root().FindUI<GameLoseUI>(), nullptr);
}

TEST_F(GameLoseUITest, RetryCreatesTheSameLevelAndSavesNothing) {
  StartLevel(7, 4, 0, /*money=*/30);
  const engine::Ref<Game> lost = Game::Instance();
  ShowLose();
  ClickOn("RetryBtn");
  EXPECT_EQ(User::Instance().Data().level, 7);
  EXPECT_EQ(Saved(), std::nullopt);
  EXPECT_EQ(GameName(), "Morrowseed_7");
  EXPECT_FALSE(lost);  // the lost level's game is gone
  EXPECT_EQ(Root().FindUI<GameLoseUI>(), nullptr);
}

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
                      CauseCase{MemberLoss::None, "No swimmers left"}));

}  // namespace
}  // namespace ui_test
