#pragma once
#include "game/game_screens.h"

// The screens as the game flow and the boot ask for them, through the screen holder
// (UIRoot) and the win performance of the running world. Holds no state of its own.
class FlowScreens final : public GameScreens {
 public:
  void ShowLevelScreens() override;
  void CloseStartScreen() override;
  void CloseHud() override;
  void ShowWinPerform() override;
  void ShowWinScreen() override;
  void ShowLoseScreen() override;
  void HideSplash() override;
  void LoadNoNetWarning() override;
  void ShowNoNetWarning(bool offline) override;
};
