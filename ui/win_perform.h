#pragma once
#include "core/mono_singleton.h"
#include "core/mono_timer.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"

// The closing set piece of a won level: one random figure, revealed by a fading mask
// while the camera zooms in.
class WinPerform final : public MonoSingleton<WinPerform> {
  MS_COMPONENT(WinPerform)
  engine::Ref<engine::SceneObject> Root;
  engine::Ref<engine::SceneObject> Babys;
  engine::Ref<engine::MeshRenderer> Mask;
  engine::Ref<engine::Camera> Camera;

  void Show();
  void Hide();
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  // Logs once which of the four parts are unset (each is skipped where it is used).
  void ReportMissingParts();
  engine::Ref<MonoTimer> _timer;
  bool _missingReported = false;
};
