#pragma once
#include "engine/scene/component.h"

// A deadly volume: every swarm member entering it is killed, for as long as it exists.
class Obstacle final : public engine::Component {
  MS_COMPONENT(Obstacle)
  void OnTriggerEntry(engine::Collider& other) override;
};
