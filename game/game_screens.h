#pragma once

// What the game flow and the boot ask of the screens. The screens stand above the game and
// register their implementation once for the process (RegisterUiComponents); until one is
// registered, every request does nothing (a headless world without screens).
class GameScreens {
 public:
  virtual ~GameScreens() = default;

  // A new level: the win performance hidden, the start screen and the HUD shown (each
  // found, else loaded).
  virtual void ShowLevelScreens() = 0;
  // The run has started: the start screen, if loaded, is closed.
  virtual void CloseStartScreen() = 0;
  // The HUD, if loaded, is closed.
  virtual void CloseHud() = 0;
  virtual void ShowWinPerform() = 0;
  virtual void ShowWinScreen() = 0;
  virtual void ShowLoseScreen() = 0;

  // The boot: the splash picture hidden.
  virtual void HideSplash() = 0;
  // The no-network warning loaded afresh and shown (the boot's first check).
  virtual void LoadNoNetWarning() = 0;
  // The no-network warning shown (found, else loaded) or, when online, hidden if loaded.
  virtual void ShowNoNetWarning(bool offline) = 0;
};

// The screens of the process; the registered ones, else ones that do nothing.
GameScreens& Screens();
// Registers the screens for the process (null: none again). The object must outlive every
// world that runs a game.
void SetGameScreens(GameScreens* screens);
