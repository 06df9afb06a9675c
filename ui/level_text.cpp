#include "ui/level_text.h"

#include <string>

#include "engine/platform/device.h"
#include "engine/runtime/runtime.h"
#include "game/user.h"

void LevelText::OnUpdate() {
  TextLabel::OnUpdate();
  if (!engine::CurrentDevice().IsPlaying()) return;
  SetText(std::to_string(User::Instance().Data().level));
}
