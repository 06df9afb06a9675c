// The effect pool: copies built ahead, taken and given back, and indistinguishable from the
// copies a play would instantiate. The game's own effect templates (tweens of position,
// scale and angles over children) are played in one world with a warmed pool and in another
// without, and every frame's scene and drawing must agree bit for bit.

#include "effects/effect_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_components.h"
#include "effects/effect.h"
#include "engine/platform/log.h"
#include "engine/render/render_frame.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/runtime/engine_components.h"
#include "engine/runtime/render_frame_builder.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;
using T = Effect::Types;

constexpr float kDt = 1.0f / 60.0f;

void Register() {
  engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
  RegisterCoreComponents(engine::ComponentRegistry::Global());
}

std::string Bits(const void* data, size_t size) {
  std::string out(size, '\0');
  std::memcpy(out.data(), data, size);
  return out;
}

// Everything of the scene that play can show, outside the pool's own object: the roots in
// order, depth first, with names, activation, world transforms (bit for bit) and components
// (but the removal timer, which a fresh copy carries itself and a pooled one leaves on the
// pool's object).
void Describe(const SceneObject& o, std::ostringstream& out) {
  out << o.Name() << (o.ActiveInHierarchy() ? "+" : "-");
  for (const engine::Component* c : o.Components()) {
    if (c->TypeName() != "MonoTimer") out << c->TypeName() << (c->Enabled() ? "+" : "-");
  }
  const engine::Mat4& m = o.LocalToWorld();
  out << Bits(&m, sizeof m) << "[";
  for (size_t i = 0; i < o.ChildCount(); ++i) Describe(*o.Child(i), out);
  out << "]";
}

std::string Snapshot(engine::World& world) {
  std::ostringstream out;
  for (const SceneObject* root : world.Roots()) {
    if (root->GetComponent<EffectPool>() != nullptr) continue;
    Describe(*root, out);
  }
  engine::RenderFrame frame;
  engine::BuildRenderFrame(world, engine::Vec2(750, 1334), frame);
  for (const engine::MeshDraw& d : frame.meshes) {
    out << static_cast<int>(d.mesh) << d.material.transparent
        << Bits(&d.material.color, sizeof d.material.color) << Bits(&d.model, sizeof d.model);
  }
  return out.str();
}

// A run of plays: at fixed frames, effects of several kinds, some at once, some reusing the
// copies of earlier ones, one under a parent that goes before its time is up.
std::vector<std::string> PlayRun(bool pooled, int* built_die = nullptr) {
  engine::World world;
  world.SetStepLength(kDt);
  engine::Resources::Of(world).SetRoot(MS_RESOURCES_DIR);
  world.CreateObject("Level")->SetPosition(Vec3(0, 0, 5));
  if (pooled) {
    EffectPool& pool = EffectPool::Get();
    pool.Warm(T::effect_die, 3);
    pool.Warm(T::effect_diamond, 1);
    pool.Warm(T::effcet_blast, 1);
  }
  Ref<SceneObject> parent;
  std::vector<std::string> frames;
  for (int f = 0; f < 240; ++f) {
    switch (f) {
      case 0:
        Effect::Play(T::effect_die, Vec3(1, 0, 2), 0.5f, nullptr);
        break;
      case 3:
        Effect::Play(T::effect_diamond, Vec3(0, 1, 0), 1.0f, nullptr);
        Effect::Play(T::effect_die, Vec3(-1, 0, 0), 0.25f, nullptr);
        break;
      case 45:  // the first copies are back: these reuse them, one more is built
        for (int i = 0; i < 4; ++i) Effect::Play(T::effect_die, Vec3(i, 0, 1), 0.75f, nullptr);
        Effect::Play(T::effect_diamond, Vec3(2, 2, 2), 0.5f, nullptr);
        break;
      case 50:
        parent = Ref<SceneObject>(world.CreateObject("Parent"));
        parent->SetPosition(Vec3(3, 0, 0));
        parent->SetLocalEulerAngles(Vec3(0, 90, 0));
        Effect::Play(T::effcet_blast, Vec3(1, 1, 1), 2.0f, parent.Get());
        break;
      case 70:
        world.Destroy(parent.Get());
        break;
      case 120:  // the blast went with its parent: a new one
        Effect::Play(T::effcet_blast, Vec3(0, 0, 0), 0.5f, nullptr);
        Effect::Play(T::effect_die, Vec3(5, 0, 5), 0.5f, nullptr);
        break;
      default:
        break;
    }
    frames.push_back(Snapshot(world));
    world.Tick(kDt);
  }
  frames.push_back(Snapshot(world));
  if (built_die != nullptr && EffectPool::Find() != nullptr) {
    *built_die = EffectPool::Find()->BuiltCount(T::effect_die);
  }
  return frames;
}

TEST(EffectPoolTest, APooledCopyPlaysFrameForFrameAsAFreshOne) {
  Register();
  const std::vector<std::string> fresh = PlayRun(false);
  int built_die = 0;
  const std::vector<std::string> pooled = PlayRun(true, &built_die);
  ASSERT_EQ(fresh.size(), pooled.size());
  for (size_t f = 0; f < fresh.size(); ++f) {
    ASSERT_TRUE(fresh[f] == pooled[f]) << "the scenes part at frame " << f;
  }
  EXPECT_EQ(built_die, 4) << "three warmed, one more for the fourth at once";
}

class EffectPoolWorldTest : public ::testing::Test {
 protected:
  EffectPoolWorldTest() {
    Register();
    world.SetStepLength(kDt);
    engine::Resources::Of(world).SetRoot(MS_RESOURCES_DIR);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kDt);
  }
  engine::World world;
};

TEST_F(EffectPoolWorldTest, ACopyComesBackAfterItsTimeAndIsPlayedAgainWithoutBuilding) {
  EffectPool& pool = EffectPool::Get();
  pool.Warm(T::effect_die, 1);
  ASSERT_EQ(pool.IdleCount(T::effect_die), 1);
  const size_t objects = world.LiveObjectCount();
  const size_t components = world.LiveComponentCount();

  SceneObject* first = Effect::Play(T::effect_die, Vec3(1, 2, 3), 0.5f, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pool.IdleCount(T::effect_die), 0);
  EXPECT_EQ(first->Parent(), nullptr) << "at the scene root, as a fresh copy";
  EXPECT_EQ(world.Roots().back(), first) << "and last among the roots";
  EXPECT_TRUE(first->ActiveInHierarchy());
  EXPECT_EQ(first->Position(), Vec3(1, 2, 3));
  Frames(31);  // 0.5 s, then the frame after
  EXPECT_FALSE(first->ActiveInHierarchy()) << "back in the pool";
  EXPECT_EQ(pool.IdleCount(T::effect_die), 1);

  SceneObject* second = Effect::Play(T::effect_die, Vec3(4, 5, 6), 0.5f, nullptr);
  EXPECT_EQ(second, first) << "the same copy";
  EXPECT_EQ(second->Position(), Vec3(4, 5, 6));
  EXPECT_EQ(world.LiveObjectCount(), objects);
  EXPECT_EQ(world.LiveComponentCount(), components);
  EXPECT_EQ(pool.BuiltCount(T::effect_die), 1);
}

TEST_F(EffectPoolWorldTest, ALifetimeOfZeroKeepsTheCopyOutOfThePool) {
  EffectPool& pool = EffectPool::Get();
  pool.Warm(T::effect_diamond, 1);
  Ref<SceneObject> kept(Effect::Play(T::effect_diamond, Vec3(0), 0.0f, nullptr));
  ASSERT_TRUE(kept);
  Frames(200);
  EXPECT_TRUE(kept->ActiveInHierarchy());
  EXPECT_EQ(pool.IdleCount(T::effect_diamond), 0);
}

TEST_F(EffectPoolWorldTest, ACopyThatWentWithItsParentIsReplacedByTheNextWarming) {
  EffectPool& pool = EffectPool::Get();
  pool.Warm(T::effect_diamond, 1);
  SceneObject* parent = world.CreateObject("Parent");
  Ref<SceneObject> copy(Effect::Play(T::effect_diamond, Vec3(0), 2.0f, parent));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Parent(), parent);
  world.Destroy(parent);
  engine::ScopedLogCapture log;
  Frames(180);  // past its time: its timer finds nothing to give back
  EXPECT_FALSE(copy);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(pool.BuiltCount(T::effect_diamond), 0);
  pool.Warm(T::effect_diamond, 1);
  EXPECT_EQ(pool.IdleCount(T::effect_diamond), 1);
}

// What is not pooled plays as before, instantiated at each play.
struct UnpooledCase {
  const char* name;
  const char* root;  // the resources folder
  T type;
  bool plays;        // whether a copy is made at all
  size_t log_lines;  // per play
};

class EffectPoolUnpooledTest : public ::testing::TestWithParam<UnpooledCase> {};

TEST_P(EffectPoolUnpooledTest, PlaysAsWithoutAPool) {
  Register();
  engine::World world;
  world.SetStepLength(kDt);
  engine::Resources::Of(world).SetRoot(GetParam().root);
  EffectPool& pool = EffectPool::Get();
  {
    engine::ScopedLogCapture log;
    pool.Warm(GetParam().type, 2);
    EXPECT_TRUE(log.Lines().empty()) << "warming reports nothing; each play does, as before";
  }
  EXPECT_EQ(pool.BuiltCount(GetParam().type), 0);
  for (int i = 0; i < 2; ++i) {
    engine::ScopedLogCapture log;
    SceneObject* copy = Effect::Play(GetParam().type, Vec3(0), 1.0f, nullptr);
    EXPECT_EQ(copy != nullptr, GetParam().plays);
    EXPECT_EQ(log.Lines().size(), GetParam().log_lines);
  }
  EXPECT_EQ(pool.BuiltCount(GetParam().type), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectPoolUnpooledTest,
    ::testing::Values(
        // A component other than a renderer or a tween: instantiated at each play.
        UnpooledCase{"not_poolable", MS_TEST_DATA_DIR "/effects", T::effect_die, true, 0},
        UnpooledCase{"not_a_kind", MS_RESOURCES_DIR, static_cast<T>(9), false, 1},
        UnpooledCase{"template_missing_from_folder", MS_TEST_DATA_DIR "/swarm", T::effcet_blast,
                     false, 1}),
    [](const ::testing::TestParamInfo<UnpooledCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
