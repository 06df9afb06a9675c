#pragma once
#include "engine/components/text_label.h"

// Shows the saved money (User's record), every frame while the game is playing.
class MoneyText final : public engine::TextLabel {
  MS_COMPONENT(MoneyText)

 protected:
  // Also when it becomes live: a screen shown within a frame is drawn before its first
  // every-frame step, and shows the number from its first frame on.
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void ShowSaved();
};
