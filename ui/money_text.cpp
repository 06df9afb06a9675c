/*
 * Copies the money from User's data into its own label text, on enable and on each update.
 */
#include "ui/money_text.h"

#include <string>

#include "engine/platform/device.h"
#include "engine/runtime/runtime.h"
#include "game/user.h"

void MoneyText::OnEnable() {
  TextLabel::OnEnable();
  ShowSaved();
}

void MoneyText::OnUpdate() {
  TextLabel::OnUpdate();
  ShowSaved();
}

void MoneyText::ShowSaved() {
  // Outside play the old text stays and User is not asked.
  if (!engine::CurrentDevice().IsPlaying()) return;
  SetText(std::to_string(User::Instance().Data().money));
}
