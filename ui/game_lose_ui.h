#pragma once
#include <string_view>

#include "core/mono_timer.h"
#include "engine/components/text_label.h"
#include "engine/ui/button.h"
#include "game/game_run_time_data.h"
#include "ui/screen.h"

// The lose screen: retry the level or skip it. It says what ended the run (the cause of
// the last loss of members the game recorded) and how to avoid it.
class GameLoseUI final : public ScreenComponent {
  MS_COMPONENT(GameLoseUI)
  engine::Ref<engine::Button> SkipBtn;
  engine::Ref<engine::Button> RetryBtn;
  engine::Ref<engine::TextLabel> CauseText;  // optional: what ended the run
  engine::Ref<engine::TextLabel> TipText;    // optional: how to do better

  // The two lines for a cause.
  static std::string_view CauseLine(MemberLoss cause);
  static std::string_view TipLine(MemberLoss cause);

  void onSkipBtn();
  void onRetryBtn();
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // The screen's declared state, kept as declared: _adComplate is true from
  // creation and nothing sets it false; _timer is never started.
  bool _adComplate = true;
  engine::Ref<MonoTimer> _timer;
};
