#pragma once
#include <functional>
#include <optional>

#include "core/mono_timer.h"
#include "engine/colliders/collider.h"
#include "engine/components/animator.h"
#include "engine/components/mesh_renderer.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class ShoalSperm;

// One swimmer of the swarm: swims in a straight line to target positions in its
// parent's space, grows in when created, dies with an effect and a vibration.
class Sperm final : public engine::Component {
  MS_COMPONENT(Sperm)

  static constexpr float RADIUS = 0.75f;

  engine::Ref<engine::Animator> Animator;
  engine::Ref<ShoalSperm> Shoal;
  engine::Ref<engine::Body> Rigidbody;
  float LastShoalRadius = 0.0f;
  std::function<void()> OnMoveComplete;
  engine::Ref<engine::MeshRenderer> TailRenderer;

  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }
  std::optional<engine::Vec3> TargetLocalPos() const { return _targetLocalPos; }
  bool IsKilled() const { return _isKilled; }

  void SetTargetLocalPos(engine::Vec3 localPos);
  void DoScale();
  void Kill();
  // Sets the animation parameter "Ani" (no-op without an animator).
  void SetAni(int value);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnLateUpdate() override;

 private:
  float _speed = 1.0f;
  engine::Ref<MonoTimer> _timer;
  std::optional<engine::Vec3> _targetLocalPos;
  bool _isKilled = false;
};
