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

INSTANTIATE_TEST_SUITE_P(
    Buttons, GameLoseButtonTest,
    ::testing::Values(
        // Skip advances the level and saves it at once.
        LoseButtonCase{"SkipBtn", 8, R"({"money":30,"level":8})", "Morrowseed_8"},
        // Retry plays the same level again and saves nothing.
        LoseButtonCase{"RetryBtn", 7, std::nullopt, "Morrowseed_7"}),
    [](const ::testing::TestParamInfo<LoseButtonCase>& info) {
      return std::string(info.param.button);
    });

}  // namespace
}  // namespace ui_test
