/*
 * Writes the level from User's data into its own label text while the device is playing.
 */
#include "ui/level_text.h"

#include <string>

#include "engine/platform/device.h"
#include "engine/runtime/runtime.h"
#include "game/user.h"

void LevelText::OnEnable() {
  TextLabel::OnEnable();
  ShowSaved();
}

void LevelText::OnUpdate() {
  TextLabel::OnUpdate();
  ShowSaved();
}

void LevelText::ShowSaved() {
  // When not playing, the label keeps the text it has.
  if (!engine::CurrentDevice().IsPlaying()) return;
  SetText(std::to_string(User::Instance().Data().level));
}
