/*
 * Fills two text lines from the recorded cause of the last loss when the screen is enabled, and
 * hands a button press to level_result. The cause becomes text through two static switches, so the
 * wording depends on nothing but the MemberLoss value.
 */
#include "ui/game_lose_ui.h"

#include "engine/resources/field_visitor.h"
#include "game/game.h"
#include "game/level_result.h"

void GameLoseUI::OnCreate() {
  ScreenComponent::OnCreate();
  // The listeners hold a Ref, not a bare this, and do nothing once the screen is gone.
  const engine::Ref<GameLoseUI> self(this);
  SkipBtn->AddClickListener([self] {
    if (GameLoseUI* screen = self.Get()) screen->onSkipBtn();
  });
  RetryBtn->AddClickListener([self] {
    if (GameLoseUI* screen = self.Get()) screen->onRetryBtn();
  });
}

std::string_view GameLoseUI::CauseLine(MemberLoss cause) {
  switch (cause) {
    case MemberLoss::Gate:
      return "A gate took your last swimmers";
    case MemberLoss::Barrier:
      return "A barrier took your last swimmers";
    case MemberLoss::Hazard:
      return "A hazard caught your last swimmers";
    // None leaves the switch for the general line below it. With no default label, a compiler can
    // warn here when MemberLoss gains a value.
    case MemberLoss::None:
      break;
  }
  return "No swimmers left";
}

std::string_view GameLoseUI::TipLine(MemberLoss cause) {
  switch (cause) {
    case MemberLoss::Gate:
      return "Mind the gates: - and \u00f7 shrink the swarm";
    case MemberLoss::Barrier:
      return "Grow the swarm before the barriers";
    case MemberLoss::Hazard:
      return "Steer clear of tentacles and rocks";
    case MemberLoss::None:
      break;
  }
  return "Try another path";
}

void GameLoseUI::OnEnable() {
  ScreenComponent::OnEnable();
  Game* game = Game::Instance();
  // Read on each enable, not at creation, so a screen shown again tells the newest loss. Without a
  // Game the None lines are used.
  const MemberLoss cause = game != nullptr ? game->RunTimeData().LastLoss : MemberLoss::None;
  if (engine::TextLabel* text = CauseText.Get()) text->SetText(std::string(CauseLine(cause)));
  if (engine::TextLabel* text = TipText.Get()) text->SetText(std::string(TipLine(cause)));
}

void GameLoseUI::onSkipBtn() {
  Close();  // deferred: the screen goes at the end of the frame
  level_result::SkipLevel();
}

void GameLoseUI::onRetryBtn() {
  Close();
  level_result::Retry();
}

void GameLoseUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("SkipBtn", SkipBtn);
  v.Field("RetryBtn", RetryBtn);
  // Additions to the screen: one without them still shows its buttons.
  v.Field("CauseText", CauseText, engine::Need::Optional);
  v.Field("TipText", TipText, engine::Need::Optional);
}
