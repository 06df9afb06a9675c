#include "ui/win_perform.h"

#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr float kFadeSeconds = 1.0f;
constexpr float kStartFieldOfView = 75.0f;
constexpr float kZoomDegrees = -15.0f;  // 75 -> 60 over the fade
constexpr float kEndFieldOfView = 60.0f;

void SetMaskColour(const engine::Ref<engine::MeshRenderer>& mask, engine::ColorRGBA colour) {
  // GetMaterial gives the mask its private copy: renderers sharing the authored material
  // keep their colour.
  if (engine::MeshRenderer* renderer = mask.Get()) {
    if (engine::Material* material = renderer->GetMaterial()) material->color = colour;
  }
}

void SetFieldOfView(const engine::Ref<engine::Camera>& camera, float degrees) {
  if (engine::Camera* c = camera.Get()) c->fieldOfView = degrees;
}

}  // namespace

void WinPerform::Show() {
  if (!Root || !Babys || !Mask || !Camera) {
    // The game's wait for the win screen must go on: show what there is.
    engine::Log("WinPerform on \"" + Owner().Name() +
                "\": Root, Babys, Mask and Camera must all be set; the missing parts are skipped");
  }
  engine::ColorRGBA col;
  if (engine::MeshRenderer* renderer = Mask.Get()) col = renderer->GetMaterial()->color;
  col.a = 1.0f;
  SetMaskColour(Mask, col);
  SetFieldOfView(Camera, kStartFieldOfView);
  // Without a scope the fade runs on a timer object of its own: hiding the performance does
  // not stop it, and a later Show does not stop an earlier fade either.
  const engine::Ref<engine::MeshRenderer> mask = Mask;
  const engine::Ref<engine::Camera> camera = Camera;
  _timer = MonoTimer::Start(
      kFadeSeconds,
      [mask, camera, col](float p) mutable {
        col.a = p;
        SetMaskColour(mask, col);
        SetFieldOfView(camera, kStartFieldOfView + (1.0f - p) * kZoomDegrees);
      },
      [mask, camera, col]() mutable {
        col.a = 0.0f;
        SetMaskColour(mask, col);
        SetFieldOfView(camera, kEndFieldOfView);
      },
      nullptr);
  Root->SetActive(true);
  engine::SceneObject& babys = *Babys;
  const int chosen = engine::RandomInt(0, static_cast<int>(babys.ChildCount()));
  for (size_t i = 0; i < babys.ChildCount(); ++i) {
    babys.Child(i)->SetActive(static_cast<int>(i) == chosen);
  }
}

void WinPerform::Hide() {
  Root->SetActive(false);
}

void WinPerform::VisitFields(engine::FieldVisitor& v) {
  v.Field("Root", Root);
  v.Field("Babys", Babys);
  v.Field("Mask", Mask);
  v.Field("Camera", Camera);
}
