// A first scene whose win performance is missing or incomplete still gives a whole game:
// the start screen and the touch area at Ready, the network checks, and the win screen
// after the win wait. One line says what is missing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/resources/template.h"
#include "game/game.h"
#include "game/init.h"
#include "game_fixture.h"
#include "tests/support/case_name.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_input.h"
#include "ui/gaming_ui.h"
#include "ui/ui_root.h"
#include "ui/win_perform.h"

namespace {

using game_test::GameFixture;

struct BrokenScene {
  const char* scene;
  const char* line;  // the one line naming what is missing
};

class BrokenFirstScene : public GameFixture, public ::testing::WithParamInterface<BrokenScene> {
 protected:
  template <class T>
  static bool Shown() {
    T* screen = UIRoot::Instance().FindUI<T>();
    return screen != nullptr && screen->Owner().ActiveInHierarchy();
  }
};

TEST_P(BrokenFirstScene, TheGameGoesOnToReadyAndThroughTheWinWaitToTheWinScreen) {
  const BrokenScene& c = GetParam();
  engine::ScopedLogCapture log;
  ASSERT_NE(engine::InstantiatePath(world, c.scene), nullptr);
  Run(1.0f + game_test::kFrame);
  Game* game = Game::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GameState(), Game::State::Ready);
  EXPECT_TRUE(Shown<GameStartUI>());
  ASSERT_TRUE(Shown<GamingUI>());
  EXPECT_NE(UIRoot::Instance().FindUI<GamingUI>()->GamingInput.Get(), nullptr) << "touch area";
  EXPECT_TRUE(Init::Instance().NoNetWarningTimer()) << "the network checks run";

  GameEvent<GEvent>::Dispatch(GEvent::GamingInputDown);
  ASSERT_EQ(game->GameState(), Game::State::Runing);
  game->GameWaitWin(true);
  EXPECT_EQ(game->GameState(), Game::State::WaitWin);
  Run(3.0f + game_test::kFrame);
  EXPECT_EQ(game->GameState(), Game::State::Win);
  EXPECT_TRUE(Shown<GameWinUI>());
  EXPECT_EQ(CountLines(log, c.line), 1) << "once, however often the performance is used";
  EXPECT_EQ(CountLines(log, "use of an empty or destroyed reference"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFirstScene,
    ::testing::Values(BrokenScene{"Scenes/BootNoWinPerform",
                                  "\"WinPerform\": Root, Babys, Mask, Camera not set"},
                      BrokenScene{"Scenes/BootWinPerformNoBabys", "\"WinPerform\": Babys not set"}),
    [](const auto& info) {
      return test_support::CaseName(
          std::string_view(info.param.scene).substr(std::string_view("Scenes/").size()));
    });

// Something in the level that fails while the game is created (here a listener of the
// game's ready event) does not stop the boot: the network checks still start.
class FailingListener final : public engine::Component {
  MS_COMPONENT(FailingListener)
  void on_GameReady(EventPayload) { throw std::runtime_error("a broken listener"); }

 protected:
  void OnCreate() override {
    GameEvent<GEvent>::Add(GEvent::GameReady,
                           EventHandler::Of(this, &FailingListener::on_GameReady));
  }
  void OnDestroy() override {
    GameEvent<GEvent>::Remove(GEvent::GameReady,
                              EventHandler::Of(this, &FailingListener::on_GameReady));
  }
};

class BootWithAFailingLevel : public GameFixture {};

TEST_F(BootWithAFailingLevel, StillStartsTheNetworkChecks) {
  world.CreateObject("Listener")->AddComponent<FailingListener>();
  engine::ScopedLogCapture log;
  ASSERT_NE(engine::InstantiatePath(world, "Scenes/Boot"), nullptr);
  Run(1.0f + game_test::kFrame);
  ASSERT_NE(Game::Instance(), nullptr);
  EXPECT_TRUE(Init::Instance().NoNetWarningTimer());
  EXPECT_EQ(CountLines(log, "CreateGame failed at boot: a broken listener"), 1);
}

}  // namespace
