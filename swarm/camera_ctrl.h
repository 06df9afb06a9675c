#pragma once
#include "core/mono_timer.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// The level camera: keeps its authored offset from its target (never moving sideways),
// lowers and tilts near the end of the track, glides to a new target in the finale.
class CameraCtrl final : public engine::Component {
  MS_COMPONENT(CameraCtrl)

  engine::Ref<engine::SceneObject> followTarget;
  engine::Vec3 Offset{0.0f};

  void EndVisualAngle();
  void DoLookAt(engine::SceneObject* t);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Ref<MonoTimer> _timer;
  bool _runing = true;
};
