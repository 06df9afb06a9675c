#pragma once
#include "engine/components/text_label.h"

// One line on the start screen about the saved progress: that the last save was refused
// (once), or that another copy of the game runs on the same storage (checked each second);
// empty otherwise.
class SaveNotice final : public engine::TextLabel {
  MS_COMPONENT(SaveNotice)

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float _sinceCheck = 0.0f;
  bool _tellsRefusal = false;  // a refusal stays on this screen until it closes
};
