/*
 * Turns the game flow's requests into calls on UIRoot and WinPerform. ShowUI is given a screen's
 * type and a path string, while closing goes through FindUI, so a screen that is not found is left
 * alone and not loaded just to be closed.
 */
#include "ui/flow_screens.h"

#include "engine/ui/image.h"
#include "game/init.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "ui/no_net_warning_ui.h"
#include "ui/ui_root.h"
#include "ui/win_perform.h"

void FlowScreens::ShowLevelScreens() {
  // The performance of an earlier win must not stay up over the new level.
  WinPerform::Instance().Hide();
  UIRoot& ui = UIRoot::Instance();
  ui.ShowUI<GameStartUI>("UI/GameStartUI");
  ui.ShowUI<GamingUI>("UI/GamingUI");
}

void FlowScreens::CloseStartScreen() {
  if (GameStartUI* start = UIRoot::Instance().FindUI<GameStartUI>()) start->Close();
}

void FlowScreens::CloseHud() {
  if (GamingUI* hud = UIRoot::Instance().FindUI<GamingUI>()) hud->Close();
}

void FlowScreens::ShowWinPerform() {
  WinPerform::Instance().Show();
}

void FlowScreens::ShowWinScreen() {
  UIRoot::Instance().ShowUI<GameWinUI>("UI/GameWinUI");
}

void FlowScreens::ShowLoseScreen() {
  UIRoot::Instance().ShowUI<GameLoseUI>("UI/GameLoseUI");
}

void FlowScreens::HideSplash() {
  if (engine::Image* splash = UIRoot::Instance().Splash.Get()) splash->Owner().SetActive(false);
}

void FlowScreens::LoadNoNetWarning() {
  // Loaded afresh, without looking for a loaded one first.
  if (NoNetWarningUI* warning = UIRoot::Instance().LoadUI<NoNetWarningUI>(Init::kWarningScreen)) {
    warning->Show();
  } else {
    // A failed load is logged and the call returns normally, with no banner shown.
    LogMissingScreen(Init::kWarningScreen, NoNetWarningUI::kTypeName);
  }
}

// Coming back online looks for the banner with FindUI and does nothing if there is none.
void FlowScreens::ShowNoNetWarning(bool offline) {
  UIRoot& ui = UIRoot::Instance();
  if (offline) {
    ui.ShowUI<NoNetWarningUI>(Init::kWarningScreen);
  } else if (NoNetWarningUI* warning = ui.FindUI<NoNetWarningUI>()) {
    warning->Hide();  // stays loaded, hidden, for the next outage
  }
}
