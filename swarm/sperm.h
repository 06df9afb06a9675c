#pragma once
#include <cstdint>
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
//
// Targets are requests: SetTargetLocalPos only stores the newest one, and the motion
// starts in the member's after-update step, so that every target set during a frame's
// updates is taken in that same frame and only the last one counts.
class Sperm final : public engine::Component {
  MS_COMPONENT(Sperm)

  // Radius of one member in the formation (the swarm's radius is built from it).
  static constexpr float RADIUS = 0.75f;
  // A target nearer than this to where the member stands starts no motion.
  static constexpr float kMinMoveDistance = 0.0001f;
  // Scale-in: from kScaleInStart to 1 in kScaleInSeconds.
  static constexpr float kScaleInStart = 0.1f;
  static constexpr float kScaleInSeconds = 0.5f;
  // Death: effect lifetime and vibration length.
  static constexpr float kDieEffectSeconds = 2.0f;
  static constexpr int64_t kDieVibrationMs = 250;

  engine::Ref<engine::Animator> Animator;
  engine::Ref<ShoalSperm> Shoal;
  engine::Ref<engine::Body> Rigidbody;
  // 0 until a formation pass has placed the member (the swarm's "fresh" mark).
  float LastShoalRadius = 0.0f;
  // Called once when the current motion reaches its target, then cleared.
  std::function<void()> OnMoveComplete;
  engine::Ref<engine::MeshRenderer> TailRenderer;

  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }
  std::optional<engine::Vec3> TargetLocalPos() const { return _targetLocalPos; }
  bool IsKilled() const { return _isKilled; }
  // Whether a motion is under way.
  bool IsMoving() const;

  void SetTargetLocalPos(engine::Vec3 localPos);
  void DoScale();
  // No guard of its own: a second call before the object is gone plays the effect and the
  // vibration again (the removal then finds nothing to remove).
  void Kill();
  // Sets the animation parameter "Ani" (no-op without an animator).
  void SetAni(int value);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnLateUpdate() override;

 private:
  void StepMotion();
  // One frame of the motion under way, as a countdown timer steps: the position after the
  // frame's time, and the completion in the frame after the one that reached the target.
  engine::RoutineStep MoveStep();
  void CompleteMove();
  void DrawDebug() const;

  float _speed = 1.0f;
  // The motion under way: a routine of the member itself, started anew for every motion
  // (it ends with the motion, or when the member's object is deactivated or destroyed). A
  // motion adds no component and, its step capturing only the member, allocates nothing.
  engine::RoutineHandle _motion;
  float _moveSeconds = 0.0f;
  float _moveLeft = 0.0f;
  bool _moveFirstStep = true;
  // The motion under way: from _moveStart by _moveDelta, ending exactly at _moveTarget.
  engine::Vec3 _moveStart{0.0f};
  engine::Vec3 _moveDelta{0.0f};
  engine::Vec3 _moveTarget{0.0f};
  std::optional<engine::Vec3> _targetLocalPos;
  bool _isKilled = false;
};
