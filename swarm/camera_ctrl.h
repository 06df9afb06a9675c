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
  bool IsMoving() const {
    const MonoTimer* timer = _timer.Get();
    return timer != nullptr && timer->IsRunning();
  }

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

  // Runs a move of kMoveSeconds on `kept`, made on first use.
  void RunMove(engine::Ref<MonoTimer>& kept, MonoTimer::Update update, MonoTimer::Action complate);

  engine::Ref<MonoTimer> _timer;  // the move under way
  bool _runing = true;
  // The lowering and tilting of EndVisualAngle: its timer, and where it started.
  engine::Ref<MonoTimer> _lowerTimer;
  float _lowerFromY = 0.0f;
  engine::Vec3 _lowerFromAngles{0.0f};
  // The glide of DoLookAt: its timer, its start and its whole way.
  engine::Ref<MonoTimer> _glideTimer;
  engine::Vec3 _glideFrom{0.0f};
  engine::Vec3 _glideBy{0.0f};
};
