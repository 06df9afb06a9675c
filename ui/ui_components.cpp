/*
 * Connects the screens to the rest of the program in one call: their component types go into the
 * caller's registry, then one FlowScreens object is installed for the game.
 */
#include "ui/ui_components.h"

#include "engine/resources/component_registry.h"
#include "ui/flow_screens.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_input.h"
#include "ui/gaming_ui.h"
#include "ui/level_text.h"
#include "ui/loading_ui.h"
#include "ui/money_text.h"
#include "ui/no_net_warning_ui.h"
#include "ui/save_notice.h"
#include "ui/ui_root.h"
#include "ui/win_perform.h"

void RegisterUiComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIRoot>();
  registry.Register<LoadingUI>();
  registry.Register<NoNetWarningUI>();
  registry.Register<GameStartUI>();
  registry.Register<GamingUI>();
  registry.Register<GamingInput>();
  registry.Register<LevelText>();
  registry.Register<MoneyText>();
  registry.Register<SaveNotice>();
  registry.Register<GameWinUI>();
  registry.Register<GameLoseUI>();
  registry.Register<WinPerform>();
  // The screens the game flow and the boot ask for, from now on.
  static FlowScreens screens;
  // The pointer stays in use after this function returns, so the object is a function-local
  // static, built once and reused on a second call.
  SetGameScreens(&screens);
}
