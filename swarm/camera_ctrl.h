#pragma once
#include "core/mono_timer.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// The level camera: keeps its authored offset from its target (never moving sideways),
// lowers and tilts near the end of the track, glides to a new target in the finale.
//
// The follow step runs every frame in the update phase; a move's timer step runs after it
// in the same frame (routines follow updates), so a running move has the last word on
// what it sets.
//
// The field of view follows the screen's shape: after the frame's updates it is widened
// from the authored one as far as needed to keep the whole swarm (its formation at either
// steering bound, and its count above it) on a screen of this aspect, easing toward a new
// need, never narrower than authored and never wider than kMaxFieldOfView.
class CameraCtrl final : public engine::Component {
  MS_COMPONENT(CameraCtrl)

  static constexpr float kMoveSeconds = 0.5f;
  // EndVisualAngle lowers the offset by this much and tilts the local x angle by this.
  static constexpr float kEndDrop = -4.0f;
  static constexpr float kEndTilt = -15.0f;
  static constexpr int32_t kCameraDepth = -1;
  static constexpr float kMaxFieldOfView = 110.0f;  // vertical, degrees
  // Room kept around the swarm's outer members and its count, world units.
  static constexpr float kFitMargin = 0.5f;

  engine::Ref<engine::SceneObject> followTarget;
  // Camera position minus target position, measured on creation.
  engine::Vec3 Offset{0.0f};

  void EndVisualAngle();
  void DoLookAt(engine::SceneObject* t);

  // False from the start of a look-at move until that move completes.
  bool Runing() const { return _runing; }
  // Whether a move is running.
  bool IsMoving() const { return static_cast<bool>(_timer); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;  // the field of view for this frame's screen and swarm

 private:
  void CancelMove();
  // The vertical field of view that shows the followed swarm whole at either steering bound
  // on a screen of `aspect` (width / height); the authored one when there is no swarm.
  float FittedFieldOfView(float aspect) const;

  float _authoredFieldOfView = 0.0f;  // 0 until the camera is found
  bool _fitted = false;               // the field of view has been fitted once

  engine::Ref<MonoTimer> _timer;
  // Where the end of the level's tilt starts from; kept here, not in the timer's steps, so
  // that those hold only a reference (small enough to be stored without allocating).
  float _endStartY = 0.0f;
  engine::Vec3 _endStartAngle{0.0f};
  bool _runing = true;
};
