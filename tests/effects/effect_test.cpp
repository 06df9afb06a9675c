// Effects: copies of authored templates placed at a world position, activated, and removed
// after their lifetime by a timer that lives on the copy itself.

#include "effects/effect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/runtime/engine_components.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

// 1/4 s frames: a lifetime of 2 s is eight frame steps, the first inside Play.
constexpr float kDt = 0.25f;

// The world is new for each test but the component registry is global, so registration runs again
// before every test here and has to bear repetition. Templates are read from the swarm folder of
// the test data, which holds some effect kinds and lacks others.
class EffectTest : public ::testing::Test {
 protected:
  EffectTest() {
    engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/swarm");
    // The same step that Frames ticks with: the frame counts below rely on the share of a lifetime
    // spent inside Play being one such step.
    world.SetStepLength(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kDt);
  }
  engine::World world;
};

TEST(EffectNameTest, NamesFormTheResourcePaths) {
  using T = Effect::Types;
  EXPECT_EQ(Effect::ResourcePath(T::effect_diamond), "Effect/effect_diamond");
  EXPECT_EQ(Effect::ResourcePath(T::effect_die), "Effect/effect_die");
  EXPECT_EQ(Effect::ResourcePath(T::effcet_blast), "Effect/effcet_blast");
  EXPECT_EQ(Effect::ResourcePath(T::effect_tentacle), "Effect/effect_tentacle");
  EXPECT_EQ(Effect::ResourcePath(T::effcet_bubble), "Effect/effcet_bubble");
  // A value without a name of its own is written as its number, so a path can be formed for it
  // too.
  EXPECT_EQ(Effect::Name(static_cast<T>(0)), "0");
  EXPECT_EQ(Effect::Name(static_cast<T>(42)), "42");
}

// Play accounts for 0.25 s and seven frames for 1.75 s, so the full 2 s have passed with the copy
// still there, and the eighth frame removes it. Only the Ref may be asked after that, since the
// raw pointer would dangle.
TEST_F(EffectTest, ExistsFromTheCallAndIsGoneOneFrameAfterItsLifetime) {
  SceneObject* effect = Effect::Play(Effect::Types::effect_die, Vec3(1, 2, 3), 2.0f, nullptr);
  ASSERT_NE(effect, nullptr);
  Ref<SceneObject> weak(effect);
  EXPECT_EQ(effect->Position(), Vec3(1, 2, 3));
  EXPECT_TRUE(effect->ActiveInHierarchy()) << "stored inactive, activated by Play";
  EXPECT_EQ(effect->LocalScale(), Vec3(2.0f)) << "keeps the template's own scale";
  EXPECT_EQ(effect->LocalEulerAngles(), Vec3(0, 90, 0)) << "and rotation";
  Frames(7);  // with the call's share: 2 s of frame time
  EXPECT_TRUE(weak);
  Frames(1);
  EXPECT_FALSE(weak);
}

TEST_F(EffectTest, ALifetimeOfZeroOrLessNeverRemovesIt) {
  Ref<SceneObject> zero = Effect::Play(Effect::Types::effect_diamond, Vec3(0), 0.0f, nullptr);
  Ref<SceneObject> negative = Effect::Play(Effect::Types::effect_diamond, Vec3(0), -1.0f, nullptr);
  ASSERT_TRUE(zero);
  ASSERT_TRUE(negative);
  // Forty frames are 10 s, far past any lifetime used in these tests.
  Frames(40);
  EXPECT_TRUE(zero);
  EXPECT_TRUE(negative);
  EXPECT_TRUE(zero->Components().size() == 1u) << "no timer was attached";
}

// The parent is moved, turned and scaled, so a position taken as local by mistake would land
// elsewhere. The tolerance allows for rounding on the way through the parent's transform.
TEST_F(EffectTest, UnderAParentItStandsAtTheWorldPositionAndGoesSilentlyWithIt) {
  SceneObject* parent = world.CreateObject("Parent");
  parent->SetPosition(Vec3(10, 0, 0));
  parent->SetLocalEulerAngles(Vec3(0, 90, 0));
  parent->SetLocalScale(Vec3(3.0f));
  SceneObject* effect = Effect::Play(Effect::Types::effect_diamond, Vec3(1, 1, 1), 2.0f, parent);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Parent(), parent);
  EXPECT_NEAR(glm::length(effect->Position() - Vec3(1, 1, 1)), 0.0f, 1e-5f);
  Ref<SceneObject> weak(effect);

  // Capturing starts before the parent is destroyed, so a complaint from a timer that outlived its
  // effect would be caught.
  engine::ScopedLogCapture log;
  Frames(2);
  world.Destroy(parent);
  Frames(1);
  EXPECT_FALSE(weak);
  Frames(12);  // past the lifetime: the timer went with the effect
  EXPECT_TRUE(log.Lines().empty());
}

// The 1 s copy goes on the fourth frame and the 2 s copy on the eighth, each by its own timer.
TEST_F(EffectTest, TwoCopiesOfOneKindAreIndependent) {
  Ref<SceneObject> shorter = Effect::Play(Effect::Types::effect_diamond, Vec3(0), 1.0f, nullptr);
  Ref<SceneObject> longer = Effect::Play(Effect::Types::effect_diamond, Vec3(5), 2.0f, nullptr);
  ASSERT_TRUE(shorter);
  ASSERT_TRUE(longer);
  EXPECT_NE(shorter.Get(), longer.Get());
  Frames(4);
  EXPECT_FALSE(shorter);
  EXPECT_TRUE(longer);
  Frames(4);
  EXPECT_FALSE(longer);
}

TEST_F(EffectTest, DestroyingOneCopyLeavesTheOther) {
  Ref<SceneObject> a = Effect::Play(Effect::Types::effect_die, Vec3(0), 2.0f, nullptr);
  Ref<SceneObject> b = Effect::Play(Effect::Types::effect_die, Vec3(0), 2.0f, nullptr);
  world.Destroy(a.Get());
  Frames(1);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  Frames(7);
  EXPECT_FALSE(b);
}

TEST_F(EffectTest, AMissingTemplateIsLoggedWithItsPathAndCreatesNothing) {
  // Counted before the calls, so that a half-made copy left behind by a failed Play would show.
  const size_t objects = world.LiveObjectCount();
  for (auto kind : {Effect::Types::effect_tentacle, static_cast<Effect::Types>(9)}) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(Effect::Play(kind, Vec3(0), 2.0f, nullptr), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The closing quote is part of the search, so a longer path that merely starts the same does
    // not match.
    EXPECT_NE(log.Lines()[0].find("\"" + Effect::ResourcePath(kind) + "\""), std::string::npos)
        << log.Lines()[0];
  }
  EXPECT_EQ(world.LiveObjectCount(), objects);
}

}  // namespace
