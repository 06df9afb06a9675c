/*
 * Checks how fog values pass between a component and the world's render settings, and that level
 * materials cope with missing partners. FogSetting copies its fields to the world on creation, or
 * at Apply when ApplyOnAwake is off, and Save copies them back.
 */
#include <gtest/gtest.h>

#include "engine/components/mesh_renderer.h"
#include "engine/components/render_settings.h"
#include "engine/scene/world.h"
#include "game/apply_level_mat.h"
#include "game/fog_setting.h"

namespace {

TEST(FogSetting, DefaultsSwitchOnLinearWhiteFogOnCreation) {
  engine::World world;
  world.CreateObject("fog")->AddComponent<FogSetting>();
  const auto& s = engine::RenderSettings::Of(world);
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogColor, (engine::ColorRGBA{1, 1, 1, 1}));
  EXPECT_EQ(s.fogMode, engine::FogMode::Linear);
  EXPECT_EQ(s.fogStartDistance, 0.0f);
  EXPECT_EQ(s.fogEndDistance, 0.0f);
}

TEST(FogSetting, WithoutApplyOnAwakeNothingChangesUntilApply) {
  engine::World world;
  engine::SceneObject* o = world.CreateObject("fog");
  o->SetActive(false);  // creation waits for activation, so the flag can be set first
  auto* f = o->AddComponent<FogSetting>();
  f->ApplyOnAwake = false;
  f->fogDensity = 0.2f;
  f->fogMode = engine::FogMode::ExponentialSquared;
  o->SetActive(true);
  EXPECT_FALSE(engine::RenderSettings::Of(world).fog);
  f->Apply();
  EXPECT_TRUE(engine::RenderSettings::Of(world).fog);
  EXPECT_FLOAT_EQ(engine::RenderSettings::Of(world).fogDensity, 0.2f);
  // Only the component's value is cleared; the world still has 0.2. Getting 0.2 back shows that
  // Save reads from the world and does not write to it.
  f->fogDensity = 0.0f;
  f->Save();
  EXPECT_FLOAT_EQ(f->fogDensity, 0.2f);
}

TEST(ApplyLevelMat, WithoutAGameOrRendererItDoesNothing) {
  engine::World world;
  engine::SceneObject* o = world.CreateObject("o");
  o->AddComponent<ApplyLevelMat>();
  auto* r = o->AddComponent<engine::MeshRenderer>();
  world.Tick(0.1f);
  EXPECT_EQ(r->SharedMaterial(), nullptr);
  // This object has no renderer at all. Nothing is compared afterwards; the tick just has to
  // return.
  world.CreateObject("bare")->AddComponent<ApplyLevelMat>();
  world.Tick(0.1f);
}

}  // namespace
