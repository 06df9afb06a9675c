#pragma once
#include "engine/components/render_settings.h"
#include "engine/scene/component.h"

// Carries a set of fog values and applies them to the scene's global fog when its object
// is created, so that the object brings its own fog with it.
class FogSetting final : public engine::Component {
  MS_COMPONENT(FogSetting)
  bool fog = true;
  engine::ColorRGBA fogColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::FogMode fogMode = engine::FogMode::Linear;
  float fogDensity = 0.0f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 0.0f;
  bool ApplyOnAwake = true;

  // Writes the six values into the global fog settings, in field order.
  void Apply();
  // Reads the six current global values into the fields (an authoring operation).
  void Save();

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
};
