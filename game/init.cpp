#include "game/init.h"

#include <exception>
#include <memory>
#include <string>

#include "device/sound_cues.h"
#include "engine/platform/log.h"
#include "engine/ui/button.h"
#include "game/game.h"
#include "game/user.h"
#include "game/utility.h"
#include "services/analytics_helper.h"
#include "services/corvanta_helper.h"
#include "services/social_helper.h"
#include "ui/no_net_warning_ui.h"
#include "ui/ui_root.h"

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
        EnterGame();
        return RoutineStep::Finish();
    }
  };
}

void Init::EnterGame() {
  engine::Log("开始进入游戏");
  UIRoot& ui = UIRoot::Instance();
  if (engine::Image* splash = ui.Splash.Get()) splash->Owner().SetActive(false);
  try {
    Game::CreateGame(User::Instance().Data().level);
  } catch (const std::exception& e) {
    // Whatever went wrong in the level, the warning and the checks below still start.
    engine::Log(std::string("CreateGame failed at boot: ") + e.what());
  }
  if (!Utility::CheckIsNetWork()) {
    // Loaded afresh, without looking for a loaded one first.
    if (NoNetWarningUI* warning = ui.LoadUI<NoNetWarningUI>(kWarningScreen)) {
      warning->Show();
    } else {
      LogMissingScreen(kWarningScreen, NoNetWarningUI::kTypeName);
    }
  }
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
  UIRoot& ui = UIRoot::Instance();
  if (!Utility::CheckIsNetWork()) {
    ui.ShowUI<NoNetWarningUI>(kWarningScreen);
  } else if (NoNetWarningUI* warning = ui.FindUI<NoNetWarningUI>()) {
    warning->Hide();  // stays loaded, hidden, for the next outage
  }
}
