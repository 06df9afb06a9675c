#include "ui/game_lose_ui.h"

#include "core/saturating.h"
#include "engine/resources/field_visitor.h"
#include "game/daily_entry.h"
#include "game/game.h"
#include "game/user.h"

void GameLoseUI::OnCreate() {
  ScreenComponent::OnCreate();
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
  const MemberLoss cause = game != nullptr ? game->RunTimeData().LastLoss : MemberLoss::None;
  if (engine::TextLabel* text = CauseText.Get()) text->SetText(std::string(CauseLine(cause)));
  if (engine::TextLabel* text = TipText.Get()) text->SetText(std::string(TipLine(cause)));
}

void GameLoseUI::onSkipBtn() {
  // Skipping the day's level goes back to the saved level, which it never changes.
  if (!PlayingDaily()) {
    GameData& data = User::Instance().Data();
    data.level = SaturatingAdd(data.level, 1);  // the money stays
    User::Instance().save();
  }
  Close();
  Game::CreateGame(User::Instance().Data().level);
}

void GameLoseUI::onRetryBtn() {
  Close();
  if (PlayingDaily() && DailyOffered()) {
    StartDaily();  // the day's level again
    return;
  }
  Game::CreateGame(User::Instance().Data().level);  // the same level; nothing is saved
}

void GameLoseUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("SkipBtn", SkipBtn);
  v.Field("RetryBtn", RetryBtn);
  // Additions to the screen: one without them still shows its buttons.
  v.Field("CauseText", CauseText, engine::Need::Optional);
  v.Field("TipText", TipText, engine::Need::Optional);
}
