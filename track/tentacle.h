#pragma once
#include "engine/colliders/collider.h"
#include "engine/components/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// An arm that strikes once: it kills the first living member entering its volume, swings
// 55 degrees about its local z in half a second, and is harmless afterwards (its collider
// off). Its idle animation starts at a random moment within the first second.
class Tentacle final : public engine::Component {
  MS_COMPONENT(Tentacle)

  engine::Ref<engine::Animator> Animator;
  engine::Ref<engine::BoxCollider> Collider;

  static constexpr float kSwingSeconds = 0.5f;
  static constexpr float kSwingDegrees = 55.0f;

  void OnTriggerEntry(engine::Collider& other) override;
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
};
