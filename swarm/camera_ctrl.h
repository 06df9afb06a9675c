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
class CameraCtrl final : public engine::Component {
  MS_COMPONENT(CameraCtrl)

  static constexpr float kMoveSeconds = 0.5f;
  // EndVisualAngle lowers the offset by this much and tilts the local x angle by this.
  static constexpr float kEndDrop = -4.0f;
  static constexpr float kEndTilt = -15.0f;
  static constexpr int32_t kCameraDepth = -1;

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

 private:
  void CancelMove();

  engine::Ref<MonoTimer> _timer;
  bool _runing = true;
};
