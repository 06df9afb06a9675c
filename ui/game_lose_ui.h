#pragma once
#include "core/mono_timer.h"
#include "engine/ui/button.h"
#include "ui/screen.h"

// The lose screen: retry the level or skip it.
class GameLoseUI final : public ScreenComponent {
  MS_COMPONENT(GameLoseUI)
  engine::Ref<engine::Button> SkipBtn;
  engine::Ref<engine::Button> RetryBtn;

  void onSkipBtn();
  void onRetryBtn();
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;

 private:
  bool _adComplate = true;
  engine::Ref<MonoTimer> _timer;
};
