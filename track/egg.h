#pragma once
#include "engine/colliders/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// The goal: solid until the first swarm member collides with it, then open (its collider
// off), with a burst of bubbles at the first contact point.
class Egg final : public engine::Component {
  MS_COMPONENT(Egg)

  // The egg's solid volume. The engine has no mesh colliders; a sphere serves.
  engine::Ref<engine::SphereCollider> Collider;

  void OnCollisionEntry(const engine::Collision& collision) override;
  void VisitFields(engine::FieldVisitor& v) override;
};
