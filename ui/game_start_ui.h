#pragma once
#include "engine/components/text_label.h"
#include "engine/ui/button.h"
#include "ui/screen.h"

// The start screen, shown from the moment a level is ready until the run starts. Its one
// button switches all sound on and off (not saved: every launch starts with sound).
class GameStartUI final : public ScreenComponent {
  MS_COMPONENT(GameStartUI)
  engine::Ref<engine::Button> MuteBtn;  // optional
  engine::Ref<engine::TextLabel> MuteText;

  void onMuteBtn();
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;

 private:
  void ShowMute();
};
