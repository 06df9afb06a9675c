#include "ui/game_lose_ui.h"

#include "engine/resources/field_visitor.h"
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

void GameLoseUI::onSkipBtn() {
  GameData& data = User::Instance().Data();
  data.level = User::SaturatingAdd(data.level, 1);  // the money stays
  User::Instance().save();
  Close();
  Game::CreateGame(User::Instance().Data().level);
}

void GameLoseUI::onRetryBtn() {
  Close();
  Game::CreateGame(User::Instance().Data().level);  // the same level; nothing is saved
}

void GameLoseUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("SkipBtn", SkipBtn);
  v.Field("RetryBtn", RetryBtn);
}
