/*
 * Routes screen calls through one pointer shared by all worlds, which starts at a do-nothing
 * implementation so that Screens() needs no null test.
 */
#include "game/game_screens.h"

namespace {

class NoScreens final : public GameScreens {
 public:
  void ShowLevelScreens() override {}
  void CloseStartScreen() override {}
  void CloseHud() override {}
  void ShowWinPerform() override {}
  void ShowWinScreen() override {}
  void ShowLoseScreen() override {}
  void HideSplash() override {}
  void LoadNoNetWarning() override {}
  void ShowNoNetWarning(bool /*offline*/) override {}
};

NoScreens g_no_screens;
GameScreens* g_screens = &g_no_screens;

}  // namespace

GameScreens& Screens() {
  return *g_screens;
}

void SetGameScreens(GameScreens* screens) {
  // The pointer is not owned: the object must outlive its use here, or be replaced first by
  // passing null.
  g_screens = screens != nullptr ? screens : &g_no_screens;
}
