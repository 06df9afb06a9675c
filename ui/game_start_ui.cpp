#include "ui/game_start_ui.h"

#include "device/sound.h"
#include "engine/resources/field_visitor.h"

void GameStartUI::OnCreate() {
  ScreenComponent::OnCreate();
  ShowMute();
  if (engine::Button* button = MuteBtn.Get()) {
    const engine::Ref<GameStartUI> self(this);
    button->AddClickListener([self] {
      if (GameStartUI* screen = self.Get()) screen->onMuteBtn();
    });
  }
}

void GameStartUI::onMuteBtn() {
  Sound& sound = Sound::Instance();
  sound.SetMute(!sound.Mute());
  ShowMute();
}

void GameStartUI::ShowMute() {
  if (engine::TextLabel* text = MuteText.Get()) {
    text->SetText(Sound::Instance().Mute() ? "Sound off" : "Sound on");
  }
}

void GameStartUI::VisitFields(engine::FieldVisitor& v) {
  // Additions to the screen: one without them still starts the run on a press.
  v.Field("MuteBtn", MuteBtn, engine::Need::Optional);
  v.Field("MuteText", MuteText, engine::Need::Optional);
}
