/*
 * Keeps three optional buttons in step with state held elsewhere: Sound has the mute flag, the
 * ghost setting has the ghost flag, and DailyOffered decides whether the daily button is visible.
 * A press on the first two flips the flag there, and a Show method then rewrites the label from
 * the stored value, so the text tells what was really set.
 */
#include "ui/game_start_ui.h"

#include "device/sound.h"
#include "engine/resources/field_visitor.h"
#include "game/daily_entry.h"
#include "game/ghost_setting.h"

void GameStartUI::OnCreate() {
  ScreenComponent::OnCreate();
  // The label is filled before the button is looked for, so a screen with the text but no button
  // still shows the sound state.
  ShowMute();
  if (engine::Button* button = MuteBtn.Get()) {
    const engine::Ref<GameStartUI> self(this);
    button->AddClickListener([self] {
      if (GameStartUI* screen = self.Get()) screen->onMuteBtn();
    });
  }
  ShowGhosts();
  const engine::Ref<GameStartUI> self(this);
  if (engine::Button* button = GhostBtn.Get()) {
    button->AddClickListener([self] {
      if (GameStartUI* screen = self.Get()) screen->onGhostBtn();
    });
  }
  if (engine::Button* button = DailyBtn.Get()) {
    button->AddClickListener([self] {
      if (GameStartUI* screen = self.Get()) screen->onDailyBtn();
    });
    button->Owner().SetActive(DailyOffered());
  }
}

void GameStartUI::OnUpdate() {
  ScreenComponent::OnUpdate();
  if (engine::Button* button = DailyBtn.Get()) {
    const bool offered = DailyOffered();
    // The offer can change while the screen is up. SetActive is called just on a change, not each
    // frame.
    if (button->Owner().ActiveSelf() != offered) button->Owner().SetActive(offered);
  }
}

void GameStartUI::onGhostBtn() {
  SetGhostsShown(!GhostsShown());
  ShowGhosts();
}

void GameStartUI::onDailyBtn() {
  StartDaily();
}

void GameStartUI::ShowGhosts() {
  if (engine::TextLabel* text = GhostText.Get()) {
    text->SetText(GhostsShown() ? "Ghost on" : "Ghost off");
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
  v.Field("GhostBtn", GhostBtn, engine::Need::Optional);
  v.Field("GhostText", GhostText, engine::Need::Optional);
  v.Field("DailyBtn", DailyBtn, engine::Need::Optional);
}
