#include "swarm/camera_ctrl.h"

#include <algorithm>
#include <cmath>

#include "engine/components/camera.h"
#include "engine/components/text_label.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

void CameraCtrl::VisitFields(engine::FieldVisitor& v) {
  v.Field("followTarget", followTarget);
}

void CameraCtrl::OnCreate() {
  // The two kinds of move each attach their kept timer here on first use, in mid-play.
  Owner().ReserveMoreComponents(2);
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
  _authoredFieldOfView = camera->fieldOfView;
}

float CameraCtrl::FittedFieldOfView(float aspect) const {
  const SceneObject* target = followTarget.Get();
  const ShoalSperm* shoal = target != nullptr ? target->GetComponent<ShoalSperm>() : nullptr;
  const SceneObject* anchor = shoal != nullptr ? shoal->ShoalAnchor.Get() : nullptr;
  if (anchor == nullptr || anchor->Parent() == nullptr) return _authoredFieldOfView;
  const SceneObject& track = *anchor->Parent();  // the anchor's local x is the offset
  const Vec3 a = anchor->LocalPosition();
  const float reach = shoal->CurRadius() + Sperm::RADIUS + kFitMargin;
  // The formation's outer edge at both bounds, its near and far side, and the count's
  // plate above the centre (its own position, a margin to either side).
  const float tan_half = std::tan(0.5f * _authoredFieldOfView * 3.14159265f / 180.0f);
  float need = tan_half;  // tangent of the half vertical angle
  const auto fit = [&](Vec3 local) {
    const Vec3 p = Owner().InverseTransformPoint(track.TransformPoint(local));
    if (p.z <= 0.1f) return;  // behind or at the camera: no angle can show it
    need = std::max(need, std::abs(p.x) / (p.z * aspect));
    need = std::max(need, std::abs(p.y) / p.z);
  };
  const float plate_y =
      shoal->Text.Get() != nullptr ? shoal->Text->Owner().LocalPosition().y + kFitMargin : 0.0f;
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * shoal->MaxOffset;
    for (const float z : {-shoal->CurRadius(), shoal->CurRadius()}) {
      fit(Vec3(x + side * reach, a.y, a.z + z));
    }
    fit(Vec3(x + side * (Sperm::RADIUS + kFitMargin), a.y + plate_y, a.z));
  }
  const float degrees = 2.0f * std::atan(need) * 180.0f / 3.14159265f;
  return std::clamp(degrees, _authoredFieldOfView, kMaxFieldOfView);
}

void CameraCtrl::OnLateUpdate() {
  if (_authoredFieldOfView <= 0.0f) return;
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (camera == nullptr) return;
  const engine::Vec2 screen = engine::PointerInput::Of(GetWorld()).ScreenSize();
  const float wanted = FittedFieldOfView(screen.x / screen.y);
  // Eases toward a new need (a gate doubling the swarm) instead of jumping; a new level's
  // camera starts where it is needed.
  const float dt = GetWorld().FrameTime();
  camera->fieldOfView =
      _fitted ? camera->fieldOfView + (wanted - camera->fieldOfView) * std::min(1.0f, dt * 6.0f)
              : wanted;
  _fitted = true;
}

void CameraCtrl::OnUpdate() {
  const SceneObject* target = followTarget.Get();
  if (target == nullptr) return;
  const Vec3 p = target->Position() + Offset;
  // Never sideways: x is always 0.
  Owner().SetPosition(Vec3(0.0f, p.y, p.z));
}

void CameraCtrl::CancelMove() {
  // Ends the running move without its completion; its timer stays for the next one.
  if (MonoTimer* running = _timer.Get()) running->Cancel();
  _timer.Reset();
}

void CameraCtrl::RunMove(Ref<MonoTimer>& kept, MonoTimer::Update update,
                         MonoTimer::Action complate) {
  // Each kind of move keeps its timer and runs it again: after its first use a move makes
  // no component and no callback storage. Its callbacks hold only a reference to the camera
  // and read the move's values from it. Deactivating the camera ends the timer for good,
  // and the next move makes a new one.
  if (MonoTimer* timer = kept.Get()) {
    timer->Restart(kMoveSeconds);
  } else {
    kept = MonoTimer::StartReusable(kMoveSeconds, std::move(update), std::move(complate), &Owner());
  }
  _timer = kept;
}

void CameraCtrl::EndVisualAngle() {
  CancelMove();
  _lowerFromY = Offset.y;
  _lowerFromAngles = Owner().LocalEulerAngles();
  Ref<CameraCtrl> weak(this);
  RunMove(
      _lowerTimer,
      [weak](float p) {
        CameraCtrl* self = weak.Get();
        if (self == nullptr) return;
        const float s = engine::SmoothStep(0.0f, 1.0f, 1.0f - p);
        const Vec3 from = self->_lowerFromAngles;
        self->Offset.y = self->_lowerFromY + s * kEndDrop;
        self->Owner().SetLocalEulerAngles(Vec3(from.x + s * kEndTilt, from.y, from.z));
      },
      [weak] {
        if (CameraCtrl* self = weak.Get()) self->_timer.Reset();
      });
}

void CameraCtrl::DoLookAt(SceneObject* t) {
  if (t == nullptr) {
    engine::Log("CameraCtrl on \"" + Owner().Name() + "\": DoLookAt without a target; ignored");
    return;
  }
  _runing = false;
  CancelMove();
  // Fixed now: a later movement of t does not change the glide.
  _glideFrom = Owner().Position();
  _glideBy = (t->Position() + Offset) - _glideFrom;
  Ref<CameraCtrl> weak(this);
  RunMove(
      _glideTimer,
      [weak](float p) {
        if (CameraCtrl* self = weak.Get()) {
          self->Owner().SetPosition(self->_glideFrom + self->_glideBy * (1.0f - p));
        }
      },
      [weak] {
        CameraCtrl* self = weak.Get();
        if (self == nullptr) return;
        self->Owner().SetPosition(self->_glideFrom + self->_glideBy);
        self->_runing = true;
      });
}
