#pragma once
#include "engine/components/text_label.h"

// Shows the saved money (User's record), every frame while the game is playing.
class MoneyText final : public engine::TextLabel {
  MS_COMPONENT(MoneyText)

 protected:
  void OnUpdate() override;
};
