// The win screen: base reward (diamonds + level) x last endless marker, the needle's
// multiplier, and the two buttons' payouts.
#include "ui/game_win_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/tween.h"
#include "engine/platform/log.h"
#include "result_screen_fixture.h"

namespace ui_test {
namespace {

// Each test first sets up a finished run with StartLevel, then opens the screen, because the
// reward is worked out from that run's counters. The needle's swing is stopped where a test needs
// a known multiplier.
class GameWinUITest : public ResultScreenFixture {
 protected:
  GameWinUI& ShowWin() {
    GameWinUI* win = Root().ShowUI<GameWinUI>("UI/GameWinUI");
    EXPECT_NE(win, nullptr);
    return *win;
  }
  // Stops the swinging needle at local x.
  static void HoldNeedle(GameWinUI& win, float x) {
    // The tween goes first: left running, it would move the needle again in the next frame and the
    // multiplier would depend on timing.
    win.RewardTween->Stop();
    engine::SceneObject& needle = win.RewardTween->Owner();
    needle.SetLocalPosition(engine::Vec3(x, needle.LocalPosition().y, 0));
  }
};

TEST_F(GameWinUITest, BaseRewardAndTheNeedlesMultiplier) {
  StartLevel(7, 3, 2);
  GameWinUI& win = ShowWin();
  // (3 diamonds + level 7) x marker 2 = 20, the amount that the multipliers below work on.
  EXPECT_EQ(win.Reward(), 20);
  EXPECT_EQ(win.RewardText->Text(), "+20");
  struct Case {
    float x;
    const char* shown;
  };
  // The distance from the centre counts, not the side: under 48 pays 20 x 5 = 100, from 48 to just
  // under 140 pays 80, and from 140 on pays 60. nextafter gives the largest float below 140, so
  // the edge is tested exactly.
  for (const Case c :
       {Case{-30.0f, "+100"}, Case{48.0f, "+80"}, Case{std::nextafter(140.0f, 0.0f), "+80"},
        Case{140.0f, "+60"}, Case{-150.0f, "+60"}, Case{0.0f, "+100"}, Case{-48.0f, "+80"}}) {
    HoldNeedle(win, c.x);
    // The label is read after a frame has run with the needle in its new place.
    world.Tick(kFrame);
    EXPECT_EQ(win.AdRewardText->Text(), c.shown) << "needle at " << c.x;
  }
}

TEST_F(GameWinUITest, MultiplierTable) {
  EXPECT_EQ(GameWinUI::Multiplier(0.0f), 5);
  EXPECT_EQ(GameWinUI::Multiplier(47.99f), 5);
  // A limit belongs to the outer band, so exactly 48 on either side already gives 4, and exactly
  // 140 gives 3. Far beyond the last limit the multiplier stays at 3.
  EXPECT_EQ(GameWinUI::Multiplier(-48.0f), 4);
  EXPECT_EQ(GameWinUI::Multiplier(139.99f), 4);
  EXPECT_EQ(GameWinUI::Multiplier(140.0f), 3);
  EXPECT_EQ(GameWinUI::Multiplier(-1e9f), 3);
}

TEST_F(GameWinUITest, CollectingPaysTheShownRewardSavesAndCreatesTheNextLevel) {
  StartLevel(7, 3, 2, /*money=*/5);
  GameWinUI& win = ShowWin();
  HoldNeedle(win, 100.0f);
  world.Tick(kFrame);
  ASSERT_EQ(win.AdRewardText->Text(), "+80");
  // The capture has to exist before the click, since the payout is logged while the click is
  // handled.
  engine::ScopedLogCapture log(engine::ScopedLogCapture::Mode::AlsoForward);
  ClickOn("RewardBtn");
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), "奖励：80"), log.Lines().end());
  // The 5 already owned plus the 80 shown; the base 20 is not paid on top.
  EXPECT_EQ(User::Instance().Data().money, 85);
  EXPECT_EQ(User::Instance().Data().level, 8);
  EXPECT_EQ(Saved(), std::optional<std::string>(R"({"money":85,"level":8})"));
  EXPECT_EQ(GameName(), "Morrowseed_8");
  EXPECT_EQ(Root().FindUI<GameWinUI>(), nullptr);  // closed
}

TEST_F(GameWinUITest, SkippingPaysTheBaseRewardAlone) {
  StartLevel(7, 3, 2);
  GameWinUI& win = ShowWin();
  HoldNeedle(win, 0.0f);  // would pay 100 on the other button
  ClickOn("SkipBtn");
  // StartLevel leaves the money at 0 here, so the balance is the bare base reward.
  EXPECT_EQ(User::Instance().Data().money, 20);
  EXPECT_EQ(User::Instance().Data().level, 8);
  EXPECT_EQ(Saved(), std::optional<std::string>(R"({"money":20,"level":8})"));
  EXPECT_EQ(GameName(), "Morrowseed_8");
  EXPECT_EQ(Root().FindUI<GameWinUI>(), nullptr);
}

TEST_F(GameWinUITest, AWinWithoutAnEndlessMarkerPaysNothingButAdvances) {
  // Marker 0 makes the base (3 + 7) x 0 = 0, and no multiplier can lift that, yet the level still
  // goes up and is saved.
  StartLevel(7, 3, 0);
  GameWinUI& win = ShowWin();
  world.Tick(kFrame);
  EXPECT_EQ(win.RewardText->Text(), "+0");
  EXPECT_EQ(win.AdRewardText->Text(), "+0");
  ClickOn("RewardBtn");
  EXPECT_EQ(User::Instance().Data().money, 0);
  EXPECT_EQ(Saved(), std::optional<std::string>(R"({"money":0,"level":8})"));
  EXPECT_EQ(GameName(), "Morrowseed_8");
}

TEST_F(GameWinUITest, RewardAndMoneyStopAtTheLimitsInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Adding level 7 to kMax - 3 already passes the int32 range before the doubling, and the balance
  // has room for only 10 more, so the reward and the money each have to stop at kMax.
  StartLevel(7, kMax - 3, 2, /*money=*/kMax - 10);
  GameWinUI& win = ShowWin();
  EXPECT_EQ(win.Reward(), kMax);
  HoldNeedle(win, 0.0f);
  ClickOn("RewardBtn");
  EXPECT_EQ(User::Instance().Data().money, kMax);
}

}  // namespace
}  // namespace ui_test
