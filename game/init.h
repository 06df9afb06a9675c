#pragma once
#include "core/mono_singleton.h"
#include "core/mono_timer.h"
#include "engine/scene/routine.h"

// Starts the game: brings up the service helpers, hides the splash, creates the game for
// the saved level and from then on checks the network once a second, showing the
// no-network warning while the device is offline.
class Init final : public MonoSingleton<Init> {
  MS_COMPONENT(Init)

  static constexpr float kStepWait = 0.5f;  // before the helpers, and again before the game
  static constexpr float kNetCheckPeriod = 1.0f;
  static constexpr std::string_view kWarningScreen = "UtilityUI/NoNetWarningUI";

  // The boot routine: wait, request the helpers, wait, create the game, start the checks.
  engine::RoutineFn initGame();
  // One network check: shows or hides the warning screen.
  void AutoNoNetWarning();
  // The repeating check; empty until the boot routine has started it.
  engine::Ref<MonoTimer> NoNetWarningTimer() const { return _noNetWarningTimer; }

 protected:
  void OnStart() override;

 private:
  void EnterGame();
  engine::Ref<MonoTimer> _noNetWarningTimer;
};
