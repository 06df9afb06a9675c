#include "ui/game_win_ui.h"

#include <cmath>
#include <string>

#include "core/saturating.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "game/game.h"
#include "game/user.h"

namespace {

std::string RewardLabel(int32_t value) {
  return "+" + std::to_string(value);
}

}  // namespace

int GameWinUI::Multiplier(float needleLocalX) {
  const float x = std::fabs(needleLocalX);
  if (x >= 140.0f) return 3;
  if (x >= 48.0f) return 4;
  return 5;  // the centre of the gauge pays most (also for NaN)
}

void GameWinUI::OnCreate() {
  ScreenComponent::OnCreate();
  const engine::Ref<GameWinUI> self(this);
  RewardBtn->AddClickListener([self] {
    if (GameWinUI* screen = self.Get()) screen->onRewardBtn();
  });
  SkipBtn->AddClickListener([self] {
    if (GameWinUI* screen = self.Get()) screen->onSkipBtn();
  });
}

void GameWinUI::Show() {
  ScreenComponent::Show();
  int32_t diamonds = 0;
  int32_t endless = 0;
  if (Game* game = Game::Instance()) {
    diamonds = game->RunTimeData().Diamonds;
    endless = game->RunTimeData().EndLessPos;
  }
  // The level as saved, before the button advances it.
  const int32_t level = User::Instance().Data().level;
  _reward = SaturatingMultiply(SaturatingAdd(diamonds, level), endless);
  RewardText->SetText(RewardLabel(_reward));
  // The screen may be drawn before its first every-frame step: both amounts are filled now.
  ShowMultipliedReward();
}

void GameWinUI::OnUpdate() {
  ScreenComponent::OnUpdate();
  ShowMultipliedReward();
}

void GameWinUI::ShowMultipliedReward() {
  const int m = Multiplier(RewardTween->Owner().LocalPosition().x);
  AdRewardText->SetText(RewardLabel(SaturatingMultiply(_reward, m)));
}

void GameWinUI::onRewardBtn() {
  if (!_adComplate) return;
  RewardTween->Stop();
  // Collected at once: the needle stands where it stopped, so this is the value shown.
  const int32_t value =
      SaturatingMultiply(_reward, Multiplier(RewardTween->Owner().LocalPosition().x));
  engine::Log("奖励：" + std::to_string(value));
  Close();  // deferred: this screen's fields stay readable for the rest of the handler
  GameData& data = User::Instance().Data();
  data.level = SaturatingAdd(data.level, 1);
  data.money = SaturatingAdd(data.money, value);
  User::Instance().save();
  Game::CreateGame(User::Instance().Data().level);
}

void GameWinUI::onSkipBtn() {
  Close();
  GameData& data = User::Instance().Data();
  data.level = SaturatingAdd(data.level, 1);
  data.money = SaturatingAdd(data.money, _reward);  // the base reward; the needle runs on
  User::Instance().save();
  Game::CreateGame(User::Instance().Data().level);
}

void GameWinUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("RewardTween", RewardTween);
  v.Field("RewardBtn", RewardBtn);
  v.Field("SkipBtn", SkipBtn);
  v.Field("RewardText", RewardText);
  v.Field("AdRewardText", AdRewardText);
}
