#include "ui/game_win_ui.h"

#include <cmath>
#include <string>

#include "core/saturating.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "game/level_result.h"
#include "game/share_entry.h"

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
  if (engine::SceneObject* share = Owner().FindChild("ShareBtn")) {
    ShareBtn = share->GetComponent<engine::Button>();
  }
  if (engine::Button* share = ShareBtn.Get()) {
    share->AddClickListener([self] {
      if (GameWinUI* screen = self.Get()) screen->onShareBtn();
    });
  }
}

void GameWinUI::onShareBtn() {
  const std::string said = ShareRun();
  if (engine::Button* share = ShareBtn.Get()) {
    if (engine::SceneObject* label = share->Owner().FindChild("Label")) {
      if (auto* text = label->GetComponent<engine::TextLabel>()) text->SetText(said);
    }
  }
}

void GameWinUI::Show() {
  ScreenComponent::Show();
  _reward = level_result::WinReward();
  RewardText->SetText(RewardLabel(_reward));
  if (engine::Button* share = ShareBtn.Get()) share->Owner().SetActive(RunSharable());
  // The screen may be drawn before its first every-frame step: both amounts are filled now.
  ShowMultipliedReward();
}

void GameWinUI::OnUpdate() {
  ScreenComponent::OnUpdate();
  // The run is ready to share a step after the screen shows (its recorder notes the win
  // in its own update).
  if (engine::Button* share = ShareBtn.Get()) {
    const bool sharable = RunSharable();
    if (share->Owner().ActiveSelf() != sharable) share->Owner().SetActive(sharable);
  }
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
  level_result::CollectWin(value);
}

void GameWinUI::onSkipBtn() {
  Close();
  level_result::CollectWin(_reward);  // the base reward; the needle runs on
}

void GameWinUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("RewardTween", RewardTween);
  v.Field("RewardBtn", RewardBtn);
  v.Field("SkipBtn", SkipBtn);
  v.Field("RewardText", RewardText);
  v.Field("AdRewardText", AdRewardText);
}
