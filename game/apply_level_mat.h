#pragma once
#include "engine/scene/component.h"

// Makes the renderer on its object draw with the current level's material (the one
// material authored on the level scene's game), shared, not copied.
class ApplyLevelMat final : public engine::Component {
  MS_COMPONENT(ApplyLevelMat)

 protected:
  void OnStart() override;
};
