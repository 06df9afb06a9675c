// The HUD's progress bar on the event bus, and the labels that show the saved progress.
#include "ui/gaming_ui.h"

#include <gtest/gtest.h>

#include <any>

#include "engine/components/text_label.h"
#include "engine/platform/device.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/image.h"
#include "game/daily_entry.h"
#include "game/user.h"
#include "ui/game_start_ui.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Progress and labels reach the screen by different routes. A dispatched payload changes the bar
// before the call returns, so those checks need no tick, while the labels pick up user and daily
// state during a tick.
class GamingUITest : public UiFixture {
 protected:
  GamingUI& Hud() {
    GamingUI* hud = Root().ShowUI<GamingUI>("UI/GamingUI");
    EXPECT_NE(hud, nullptr);
    return *hud;
  }
  // The payload keeps the exact type of the argument: 0.4f arrives as a float, 0.9 as a double,
  // which the handler rejects.
  static void SendProgress(EventPayload payload) {
    GameEvent<GEvent>::Dispatch(GEvent::GameLevelProcessUpdate, payload);
  }
};

TEST_F(GamingUITest, ProgressPayloadFillsTheBarWithinZeroAndOne) {
  GamingUI& hud = Hud();
  struct Case {
    float sent;
    float shown;
  };
  // One HUD takes all three values in turn, so -0.1 has to bring a full bar down to 0; a handler
  // that merely ignored it would leave 1.
  for (const Case c : {Case{0.4f, 0.4f}, Case{1.25f, 1.0f}, Case{-0.1f, 0.0f}}) {
    SendProgress(c.sent);
    EXPECT_FLOAT_EQ(hud.Processbar->FillAmount(), c.shown) << "sent " << c.sent;
  }
}

TEST_F(GamingUITest, APayloadThatIsNotAFloatFailsAsABadCast) {
  GamingUI& hud = Hud();
  SendProgress(0.5f);
  EXPECT_THROW(SendProgress(0.9), std::bad_any_cast);  // a double
  EXPECT_THROW(SendProgress(EventPayload()), std::bad_any_cast);
  // The cast fails before the fill is written, so the bar keeps the 0.5 sent first.
  EXPECT_FLOAT_EQ(hud.Processbar->FillAmount(), 0.5f);
}

TEST_F(GamingUITest, RegistersOnCreationAndRemovesItsHandlerOnDestruction) {
  GamingUI& hud = Hud();
  // The handler list is static, so an entry left behind by an earlier HUD would be counted here
  // too.
  ASSERT_EQ(GameEvent<GEvent>::Entries(GEvent::GameLevelProcessUpdate).size(), 1u);
  hud.Close();
  SendProgress(0.7f);  // still there until the frame ends
  EXPECT_FLOAT_EQ(hud.Processbar->FillAmount(), 0.7f);
  // The end of this frame destroys the closed HUD, and its handler goes with it.
  world.Tick(kFrame);
  EXPECT_TRUE(GameEvent<GEvent>::Entries(GEvent::GameLevelProcessUpdate).empty());
  // A new level's HUD registers afresh.
  GamingUI& next = Hud();
  SendProgress(0.25f);
  EXPECT_FLOAT_EQ(next.Processbar->FillAmount(), 0.25f);
  EXPECT_EQ(GameEvent<GEvent>::Entries(GEvent::GameLevelProcessUpdate).size(), 1u);
}

TEST_F(GamingUITest, LevelAndMoneyLabelsShowTheSavedProgressInTheNextFrame) {
  GamingUI& hud = Hud();                                              // carries a LevelText
  GameStartUI* start = Root().ShowUI<GameStartUI>("UI/GameStartUI");  // carries a MoneyText
  ASSERT_NE(start, nullptr);
  auto* level = hud.Owner().FindPath("Top/Level")->GetComponent<engine::TextLabel>();
  auto* money = start->Owner().FindPath("Money")->GetComponent<engine::TextLabel>();
  // Money comes first in GameData, then the level.
  User::Instance().SetData(GameData{340, 12});
  world.Tick(kFrame);
  EXPECT_EQ(level->Text(), "12");
  EXPECT_EQ(money->Text(), "340");
  User::Instance().AddMoney(15);
  EXPECT_EQ(money->Text(), "340");
  world.Tick(kFrame);
  EXPECT_EQ(money->Text(), "355");
  // Not while the game is being edited rather than played.
  engine::CurrentDevice().SetPlaying(false);
  // The balance drops to 1, so a label that still refreshed would read "1".
  User::Instance().AddMoney(-354);
  world.Tick(kFrame);
  EXPECT_EQ(money->Text(), "355");
}

TEST_F(GamingUITest, TheDaysLevelShowsNoLevelNumberAndItsOwnCaption) {
  GamingUI& hud = Hud();
  auto* level = hud.Owner().FindPath("Top/Level")->GetComponent<engine::TextLabel>();
  auto* caption = hud.Owner().FindPath("Top/Caption")->GetComponent<engine::TextLabel>();
  // The saved level stays 7 throughout, so the blank number comes from the daily flag alone.
  User::Instance().SetData(GameData{0, 7});
  struct Case {
    bool daily;
    const char* number;
    const char* caption;
  };
  // Back and forth: the authored caption comes back after the day's level.
  for (const Case c : {Case{false, "7", "LEVEL"}, Case{true, "", "DAILY"},
                       Case{false, "7", "LEVEL"}, Case{true, "", "DAILY"}}) {
    SetPlayingDaily(c.daily);
    world.Tick(kFrame);
    EXPECT_EQ(level->Text(), c.number) << "daily " << c.daily;
    EXPECT_EQ(caption->Text(), c.caption) << "daily " << c.daily;
  }
  // The flag is not part of this fixture's world, so it is put back for later tests.
  SetPlayingDaily(false);
}

}  // namespace
}  // namespace ui_test
