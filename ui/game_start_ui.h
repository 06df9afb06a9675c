#pragma once
#include "engine/components/text_label.h"
#include "engine/ui/button.h"
#include "ui/screen.h"

// The start screen, shown from the moment a level is ready until the run starts. Its
// buttons switch all sound on and off and the ghosts of earlier runs (neither saved: every
// launch starts with both on), and play the day's level when one is offered.
class GameStartUI final : public ScreenComponent {
  MS_COMPONENT(GameStartUI)
  engine::Ref<engine::Button> MuteBtn;  // optional
  engine::Ref<engine::TextLabel> MuteText;
  engine::Ref<engine::Button> GhostBtn;      // optional
  engine::Ref<engine::TextLabel> GhostText;  // optional
  engine::Ref<engine::Button> DailyBtn;      // optional; shown while a day's level is offered

  void onMuteBtn();
  void onGhostBtn();
  void onDailyBtn();
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void ShowMute();
  void ShowGhosts();
};
