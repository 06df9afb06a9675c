#pragma once
#include "engine/scene/component.h"

// A spinning diamond that the swarm picks up by touching it. Taking it deactivates its
// object and sends GamePlayerGetDiamonds with an engine::Ref<Diamonds> to it as payload.
class Diamonds final : public engine::Component {
  MS_COMPONENT(Diamonds)

  static constexpr float kDegreesPerSecond = 60.0f;

  void OnTriggerEntry(engine::Collider& other) override;

 protected:
  void OnUpdate() override;
};
