#include "swarm/camera_ctrl.h"

#include "engine/components/camera.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

void CameraCtrl::VisitFields(engine::FieldVisitor& v) {
  v.Field("followTarget", followTarget);
}

void CameraCtrl::OnCreate() {
  const SceneObject* target = followTarget.Get();
  if (target == nullptr) {
    engine::Log("CameraCtrl on \"" + Owner().Name() + "\": followTarget is not set");
    return;
  }
  Offset = Owner().Position() - target->Position();
}

void CameraCtrl::OnStart() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (camera == nullptr) {
    engine::Log("CameraCtrl on \"" + Owner().Name() + "\": no Camera on the same object");
    return;
  }
  camera->depthTexture = true;
  camera->depth = kCameraDepth;
}

void CameraCtrl::OnUpdate() {
  const SceneObject* target = followTarget.Get();
  if (target == nullptr) return;
  const Vec3 p = target->Position() + Offset;
  // Never sideways: x is always 0.
  Owner().SetPosition(Vec3(0.0f, p.y, p.z));
}

void CameraCtrl::CancelMove() {
  // Ends the running move without its completion.
  if (MonoTimer* running = _timer.Get()) running->Destroy();
  _timer.Reset();
}

void CameraCtrl::EndVisualAngle() {
  CancelMove();
  const float start_y = Offset.y;
  const Vec3 start_angle = Owner().LocalEulerAngles();
  Ref<CameraCtrl> weak(this);
  _timer = MonoTimer::Start(
      kMoveSeconds,
      [weak, start_y, start_angle](float p) {
        CameraCtrl* self = weak.Get();
        if (self == nullptr) return;
        const float s = engine::SmoothStep(0.0f, 1.0f, 1.0f - p);
        self->Offset.y = start_y + s * kEndDrop;
        self->Owner().SetLocalEulerAngles(
            Vec3(start_angle.x + s * kEndTilt, start_angle.y, start_angle.z));
      },
      [weak] {
        if (CameraCtrl* self = weak.Get()) self->_timer.Reset();
      },
      &Owner());
}

void CameraCtrl::DoLookAt(SceneObject* t) {
  if (t == nullptr) {
    engine::Log("CameraCtrl on \"" + Owner().Name() + "\": DoLookAt without a target; ignored");
    return;
  }
  _runing = false;
  CancelMove();
  // Fixed now: a later movement of t does not change the glide.
  const Vec3 start = Owner().Position();
  const Vec3 dir = (t->Position() + Offset) - start;
  Ref<CameraCtrl> weak(this);
  _timer = MonoTimer::Start(
      kMoveSeconds,
      [weak, start, dir](float p) {
        if (CameraCtrl* self = weak.Get()) self->Owner().SetPosition(start + dir * (1.0f - p));
      },
      [weak, start, dir] {
        CameraCtrl* self = weak.Get();
        if (self == nullptr) return;
        self->Owner().SetPosition(start + dir);
        self->_runing = true;
      },
      &Owner());
}
