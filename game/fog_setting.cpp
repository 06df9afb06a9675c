/*
 * Copies six fog values between this component's fields and its world's render settings: Apply
 * writes them out, Save reads them back.
 */
#include "game/fog_setting.h"

#include "engine/resources/field_visitor.h"
#include "engine/scene/world.h"

void FogSetting::OnCreate() {
  // When the flag is false the global fog stays as it was until something calls Apply.
  if (ApplyOnAwake) Apply();
}

// Overwrites all six, even with fog false, and keeps no earlier values: the last call wins.
void FogSetting::Apply() {
  engine::RenderSettings& s = engine::RenderSettings::Of(GetWorld());
  s.fog = fog;
  s.fogColor = fogColor;
  s.fogMode = fogMode;
  s.fogDensity = fogDensity;
  s.fogStartDistance = fogStartDistance;
  s.fogEndDistance = fogEndDistance;
}

// Leaves ApplyOnAwake alone, since it has no global counterpart.
void FogSetting::Save() {
  const engine::RenderSettings& s = engine::RenderSettings::Of(GetWorld());
  fog = s.fog;
  fogColor = s.fogColor;
  fogMode = s.fogMode;
  fogDensity = s.fogDensity;
  fogStartDistance = s.fogStartDistance;
  fogEndDistance = s.fogEndDistance;
}

void FogSetting::VisitFields(engine::FieldVisitor& v) {
  v.Field("fog", fog);
  v.Field("fogColor", fogColor);
  v.Field("fogMode", fogMode);
  v.Field("fogDensity", fogDensity);
  v.Field("fogStartDistance", fogStartDistance);
  v.Field("fogEndDistance", fogEndDistance);
  v.Field("ApplyOnAwake", ApplyOnAwake);
}
