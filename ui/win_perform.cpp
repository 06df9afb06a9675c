#include "ui/win_perform.h"

#include <string>
#include <utility>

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

void WinPerform::ReportMissingParts() {
  if (_missingReported) return;
  std::string missing;
  for (const auto& [name, set] :
       {std::pair{"Root", static_cast<bool>(Root)}, std::pair{"Babys", static_cast<bool>(Babys)},
        std::pair{"Mask", static_cast<bool>(Mask)},
        std::pair{"Camera", static_cast<bool>(Camera)}}) {
    if (set) continue;
    missing += missing.empty() ? "" : ", ";
    missing += name;
  }
  if (missing.empty()) return;
  // Once per instance: Hide runs for every level, and one line says it all.
  _missingReported = true;
  engine::Log("WinPerform on \"" + Owner().Name() + "\": " + missing +
              " not set; the missing parts are skipped");
}

void WinPerform::Show() {
  // The game's wait for the win screen must go on whatever is missing: every part below
  // is touched only when it is set.
  ReportMissingParts();
  engine::ColorRGBA col;
  if (engine::MeshRenderer* renderer = Mask.Get()) {
    if (const engine::Material* material = renderer->GetMaterial()) col = material->color;
  }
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
  if (engine::SceneObject* root = Root.Get()) root->SetActive(true);
  if (engine::SceneObject* babys = Babys.Get()) {
    const int chosen = engine::RandomInt(0, static_cast<int>(babys->ChildCount()));
    for (size_t i = 0; i < babys->ChildCount(); ++i) {
      babys->Child(i)->SetActive(static_cast<int>(i) == chosen);
    }
  }
}

void WinPerform::Hide() {
  ReportMissingParts();
  if (engine::SceneObject* root = Root.Get()) root->SetActive(false);
}

void WinPerform::VisitFields(engine::FieldVisitor& v) {
  v.Field("Root", Root);
  v.Field("Babys", Babys);
  v.Field("Mask", Mask);
  v.Field("Camera", Camera);
}
