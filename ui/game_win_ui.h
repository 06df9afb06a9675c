#pragma once
#include "core/mono_timer.h"
#include "core/tween.h"
#include "engine/components/text_label.h"
#include "engine/ui/button.h"
#include "ui/screen.h"

// The win screen: a base reward and a gauge whose swinging needle picks 3, 4 or 5.
class GameWinUI final : public ScreenComponent {
  MS_COMPONENT(GameWinUI)
  engine::Ref<Tween> RewardTween;
  engine::Ref<engine::Button> RewardBtn;
  engine::Ref<engine::Button> SkipBtn;
  engine::Ref<engine::TextLabel> RewardText;
  engine::Ref<engine::TextLabel> AdRewardText;
  // "Share run", found by name (optional): shown while the won run can be shared.
  engine::Ref<engine::Button> ShareBtn;

  void Show() override;
  void onRewardBtn();
  void onSkipBtn();
  void onShareBtn();
  // The gauge's multiplier for the needle's local x.
  static int Multiplier(float needleLocalX);
  int Reward() const { return _reward; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  // AdRewardText := the base reward times the multiplier under the needle now.
  void ShowMultipliedReward();

  int32_t _reward = 0;
  // The screen's declared state, kept as declared: _adComplate is true from
  // creation and nothing sets it false; _timer is never started.
  bool _adComplate = true;
  engine::Ref<MonoTimer> _timer;
};
