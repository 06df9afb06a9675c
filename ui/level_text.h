#pragma once
#include "engine/components/text_label.h"

// Shows the saved level number (User's record), every frame while the game is playing.
class LevelText final : public engine::TextLabel {
  MS_COMPONENT(LevelText)

 protected:
  void OnUpdate() override;
};
