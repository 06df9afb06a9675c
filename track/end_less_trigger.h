#pragma once
#include "engine/colliders/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// A numbered marker of the endless stretch. The first member through it writes the
// number in its object's name into the current game's EndLessPos, once. A name that is
// not a decimal integer records nothing and leaves the marker armed.
class EndLessTrigger final : public engine::Component {
  MS_COMPONENT(EndLessTrigger)

  void OnTriggerEntry(engine::Collider& other) override;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::BoxCollider> _collider;  // on its own object, found on creation
};
