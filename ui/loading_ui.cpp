#include "ui/loading_ui.h"

#include "engine/assets/sprite.h"
#include "engine/resources/field_visitor.h"

namespace {
constexpr float kFrameSeconds = 0.03f;
}  // namespace

void LoadingUI::Show() {
  ScreenComponent::Show();
  ResetAni();
}

void LoadingUI::ResetAni() {
  _timing = 0.0f;
  UpdateAni(0.0f);
}

void LoadingUI::UpdateAni(float deltaTime) {
  // Without sprites there is nothing to show; the image keeps what it has.
  if (loadImages.empty()) return;
  _timing += deltaTime;
  const float frames = _timing / kFrameSeconds;
  // The index is `frames` truncated toward zero; this test also sends NaN to the wrap.
  size_t shown = 0;
  if (frames > -1.0f && frames < static_cast<float>(loadImages.size())) {
    shown = frames > 0.0f ? static_cast<size_t>(frames) : 0;
  } else {
    // The cycle ends: sprite 0 again, and the time beyond the cycle is dropped.
    shown = 0;
    _timing = 0.0f;
  }
  if (engine::Image* image = loadingImage.Get()) image->sprite = loadImages[shown];
}

void LoadingUI::OnUpdate() {
  ScreenComponent::OnUpdate();
  UpdateAni(GetWorld().FrameTime());
}

void LoadingUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("loadImages", loadImages);
  v.Field("loadingImage", loadingImage);
}
