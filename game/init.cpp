#include "game/init.h"

#include <exception>
#include <memory>
#include <string>

#include "device/sound_cues.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/ui/button.h"
#include "game/game.h"
#include "game/game_screens.h"
#include "game/user.h"
#include "game/utility.h"
#include "services/analytics_helper.h"
#include "services/corvanta_helper.h"
#include "services/social_helper.h"

using engine::RoutineStep;

void Init::OnStart() {
  if (!IsAlive()) return;
  engine::Button::SetClickObserver(GetWorld(), [] { PlayCue(SoundCue::Button); });
  StartRoutine(initGame());
}

engine::RoutineFn Init::initGame() {
  // The routine belongs to this component and ends with it, so `this` stays valid in it.
  auto step = std::make_shared<int>(0);
  return [this, step]() -> RoutineStep {
    switch ((*step)++) {
      case 0:
        return RoutineStep::Wait(kStepWait);
      case 1:
        // Creating each instance starts its client; nothing else is done with them.
        AnalyticsHelper::Instance();
        SocialHelper::Instance();
        CorvantaHelper::Instance();
        return RoutineStep::Wait(kStepWait);
      default:
        // The start screen's texts need the whole font: the splash stays until it is in.
        if (engine::Resources::Of(GetWorld()).FontArriving()) {
          --*step;
          return RoutineStep::NextFrame();
        }
        EnterGame();
        return RoutineStep::Finish();
    }
  };
}

void Init::EnterGame() {
  engine::Log("开始进入游戏");
  Screens().HideSplash();
  try {
    Game::CreateGame(User::Instance().Data().level);
  } catch (const std::exception& e) {
    // Whatever went wrong in the level, the warning and the checks below still start.
    engine::Log(std::string("CreateGame failed at boot: ") + e.what());
  }
  if (!Utility::CheckIsNetWork()) Screens().LoadNoNetWarning();
  engine::Ref<Init> self(this);
  // No scope: the checks outlive every scene.
  _noNetWarningTimer = MonoTimer::Loop(
      kNetCheckPeriod,
      [self] {
        if (Init* init = self.Get()) init->AutoNoNetWarning();
      },
      nullptr, nullptr);
}

void Init::AutoNoNetWarning() {
  Screens().ShowNoNetWarning(!Utility::CheckIsNetWork());
}
