// The tween: start value and first step inside Play, curve time scaled by TimeScale, the
// curve's own wrap after its last key, Stop, the two spaces, play on enable, no curve.
#include "core/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_components.h"
#include "engine/anim/keyframe_curve.h"
#include "engine/colliders/collider.h"
#include "engine/platform/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/template.h"
#include "engine/scene/world.h"
#include "tests/support/case_name.h"
#include "tests/support/one_step.h"

#include <array>

namespace {

using engine::KeyframeCurve;
using engine::SceneObject;
using engine::Vec3;
using engine::WrapMode;

// Absorbs the rounding of summed steps. Values that no step may touch are compared exactly
// instead.
constexpr float kEps = 1e-4f;

// Compares plain numbers, so angles of 0 and 360 count as different although they are the same
// rotation.
void ExpectVec(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

// On this curve the value equals the curve time from 0 to 1, so an expected position can be read
// off as start plus range times curve time. Only the behaviour after the last key varies between
// tests.
KeyframeCurve UnitRamp(WrapMode post) {
  return KeyframeCurve::Linear({{0.0f, 0.0f}, {1.0f, 1.0f}}, WrapMode::Hold, post);
}

class TweenTest : public ::testing::Test {
 protected:
  // The template test looks the tween up by its type name, which works only once it is registered.
  // The registry is global, so tests sharing a process repeat this registration.
  void SetUp() override { RegisterCoreComponents(engine::ComponentRegistry::Global()); }

  // A tween on a fresh object, set up but not played: created with mode None, whose
  // play on creation does nothing.
  Tween* MakeTween(Tween::Mode mode, Tween::Spoce space, SceneObject* parent = nullptr) {
    SceneObject* object = world.CreateObject("Tweened", parent);
    auto* tween = object->AddComponent<Tween>();
    tween->TweenMode = mode;
    tween->TweenSpoce = space;
    return tween;
  }

  // The y coordinate after Play and after each of `frames` frames of `dt`.
  std::vector<float> TraceLocalY(Tween* tween, float dt, int frames) {
    // Must come before Play, whose first step already uses this length. The result holds frames +
    // 1 samples, the first of them taken right after Play.
    world.SetStepLength(dt);
    std::vector<float> ys;
    tween->Play();
    ys.push_back(tween->Owner().LocalPosition().y);
    for (int i = 0; i < frames; ++i) {
      test_support::TickOneStep(world, dt);
      ys.push_back(tween->Owner().LocalPosition().y);
    }
    return ys;
  }

  engine::World world;
};

void ExpectTrace(const std::vector<float>& actual, const std::vector<float>& expected) {
  // On a mismatch this returns from the helper, which keeps the loop from reading past the end of
  // the shorter list. The calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], kEps) << "sample " << i;
  }
}

TEST_F(TweenTest, FirstStepRunsInsidePlayAndCurveTimeIsScaled) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->Owner().SetLocalPosition(Vec3(4, 4, 4));  // overwritten by the start value
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  // Elapsed seconds are divided by this factor, so 2 makes the tween take twice as long: 0.5 / 2 =
  // 0.25 of curve time, and 10 * 0.25 = 2.5.
  tween->TimeScale = 2.0f;
  // Steady steps of 0.5 s: 0.25 curve units inside Play, then 0.25 per step, holding at
  // the last key.
  world.SetStepLength(0.5f);
  tween->Play();
  std::vector<float> ys{tween->Owner().LocalPosition().y};
  for (int i = 0; i < 5; ++i) {
    test_support::TickOneStep(world, 0.5f);
    ys.push_back(tween->Owner().LocalPosition().y);
  }
  ExpectTrace(ys, {2.5f, 5.0f, 7.5f, 10.0f, 10.0f, 10.0f});
  ExpectVec(tween->Owner().LocalPosition(), Vec3(0, 10, 0));
  // The elapsed time is in seconds, not in curve time, and keeps counting after the end.
  EXPECT_NEAR(tween->NormalTime(), 3.0f, kEps);
}

TEST_F(TweenTest, SwingingCurveRunsOnUntilStopFreezesIt) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = UnitRamp(WrapMode::PingPong);
  // The fifth sample is at curve time 1.25, which the swing reads back as 0.75. The eighth is at
  // 2.0, back at 0, and the tenth at 2.5 is on its way up again at 0.5.
  ExpectTrace(TraceLocalY(tween, 0.25f, 9),
              {2.5f, 5.0f, 7.5f, 10.0f, 7.5f, 5.0f, 2.5f, 0.0f, 2.5f, 5.0f});

  tween->Stop();
  const float time_at_stop = tween->NormalTime();
  for (int i = 0; i < 5; ++i) test_support::TickOneStep(world, 0.25f);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 5.0f, kEps);  // no end value applied
  EXPECT_EQ(tween->NormalTime(), time_at_stop);
  tween->Stop();  // a second stop is harmless
}

TEST_F(TweenTest, PlayStartsOverFromTheStartValue) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->StartPos = Vec3(0, 1, 0);
  tween->EndPos = Vec3(0, 11, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  TraceLocalY(tween, 0.25f, 2);
  // Play's step and two frames make 0.75 of curve time: 1 + 10 * 0.75 = 8.5.
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 8.5f, kEps);
  // One routine only: the restarted tween advances by one step per frame.
  ExpectTrace(TraceLocalY(tween, 0.25f, 2), {3.5f, 6.0f, 8.5f});
  // Play set the elapsed time back to 0, so three steps of 0.25 give 0.75; counting on from the
  // first run would give 1.5.
  EXPECT_NEAR(tween->NormalTime(), 0.75f, kEps);
}

TEST_F(TweenTest, CurveValuesOutsideZeroToOneHoldTheEnds) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = KeyframeCurve::Linear({{0.0f, -1.0f}, {1.0f, 2.0f}});
  // The curve gives -0.25, 0.5, 1.25 and 2 at these four samples. The factor is held between 0 and
  // 1, so the object never leaves the stretch between its start and end values.
  ExpectTrace(TraceLocalY(tween, 0.25f, 3), {0.0f, 5.0f, 10.0f, 10.0f});
}

TEST_F(TweenTest, WorldSpacePositionIgnoresTheParentsOffset) {
  SceneObject* parent = world.CreateObject("Parent");
  parent->SetLocalPosition(Vec3(100, 0, 0));
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::World, parent);
  tween->EndPos = Vec3(0, 0, 8);
  tween->Curve = UnitRamp(WrapMode::Hold);
  world.SetStepLength(0.5f);
  tween->Play();
  ExpectVec(tween->Owner().Position(), Vec3(0, 0, 4));
  // The world x of 0 under a parent at 100 needs a local x of -100. A tween that wrote the local
  // position would leave 0 here.
  ExpectVec(tween->Owner().LocalPosition(), Vec3(-100, 0, 4));
}

TEST_F(TweenTest, ScaleIsAlwaysLocalEvenInWorldSpace) {
  SceneObject* parent = world.CreateObject("Parent");
  parent->SetLocalScale(Vec3(2.0f));
  Tween* tween = MakeTween(Tween::Mode::Scale, Tween::Spoce::World, parent);
  tween->Owner().SetLocalPosition(Vec3(1, 2, 3));
  tween->StartScale = Vec3(1.0f);
  tween->EndScale = Vec3(3.0f);
  tween->Curve = UnitRamp(WrapMode::Hold);
  world.SetStepLength(0.5f);
  tween->Play();
  // Halfway from 1 to 3 is 2, written as the local scale, and the parent's factor of 2 makes it 4
  // in the world. Taking the end values as world scales would have given a local scale of 1.
  ExpectVec(tween->Owner().LocalScale(), Vec3(2.0f));
  ExpectVec(tween->Owner().LossyScale(), Vec3(4.0f));
  ExpectVec(tween->Owner().LocalPosition(), Vec3(1, 2, 3));  // scale touches nothing else
}

TEST_F(TweenTest, LocalAnglesAreInterpolatedAsNumbersWithoutWrapping) {
  Tween* tween = MakeTween(Tween::Mode::EulerAngles, Tween::Spoce::Local);
  tween->EndAngle = Vec3(0, 720, -90);
  tween->Curve = UnitRamp(WrapMode::Hold);
  world.SetStepLength(0.5f);
  tween->Play();
  // Half of 720 stays 360 and half of -90 stays -45: neither is brought into the range from 0 to
  // 360, so a tween can make several full turns.
  ExpectVec(tween->Owner().LocalEulerAngles(), Vec3(0, 360, -45));
}

TEST_F(TweenTest, WorldAnglesAreSetAsTheWorldRotation) {
  SceneObject* parent = world.CreateObject("Parent");
  parent->SetLocalEulerAngles(Vec3(0, 90, 0));
  Tween* tween = MakeTween(Tween::Mode::EulerAngles, Tween::Spoce::World, parent);
  tween->StartAngle = Vec3(0, 10, 0);
  tween->EndAngle = Vec3(0, 50, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  world.SetStepLength(0.5f);
  tween->Play();
  // 10 + 40 * 0.5 = 30 is the world angle, whatever the parent's turn. The local angles are then
  // derived from that rotation, which is why they come back within one turn, unlike angles set
  // directly.
  ExpectVec(tween->Owner().EulerAngles(), Vec3(0, 30, 0));
  ExpectVec(tween->Owner().LocalEulerAngles(), Vec3(0, 300, 0));  // 30 - 90, in [0, 360)
}

TEST_F(TweenTest, ModeNoneOnlyStopsTheRunningRoutine) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  TraceLocalY(tween, 0.25f, 1);
  const float time_before = tween->NormalTime();

  tween->TweenMode = Tween::Mode::None;
  // Play ends the running routine although mode None starts no new one, and it leaves the elapsed
  // time where it was instead of setting it back to 0.
  tween->Play();
  for (int i = 0; i < 3; ++i) test_support::TickOneStep(world, 0.25f);
  ExpectVec(tween->Owner().LocalPosition(), Vec3(0, 5, 0));
  EXPECT_EQ(tween->NormalTime(), time_before);
}

// Without a curve every step fails: the routine applies the end value and ends inside Play.
struct NoCurveCase {
  Tween::Mode mode;
  Tween::Spoce space;
};

class TweenWithoutCurve : public TweenTest, public ::testing::WithParamInterface<NoCurveCase> {};

TEST_P(TweenWithoutCurve, JumpsToTheEndValueInsidePlay) {
  const NoCurveCase c = GetParam();
  Tween* tween = MakeTween(c.mode, c.space);
  tween->StartPos = Vec3(1, 1, 1);
  tween->EndPos = Vec3(0, 10, 0);
  tween->StartScale = Vec3(0.5f);
  tween->EndScale = Vec3(2.0f);
  tween->StartAngle = Vec3(0, 0, 10);
  tween->EndAngle = Vec3(0, 0, 40);
  world.SetStepLength(0.25f);
  tween->Play();
  SceneObject& o = tween->Owner();
  // Looks only at the property that the mode drives. The local getters serve for the world cases
  // too, because the object has no parent and both spaces agree.
  const auto expect_end = [&] {
    switch (c.mode) {
      case Tween::Mode::Position:
        ExpectVec(o.LocalPosition(), Vec3(0, 10, 0));
        break;
      case Tween::Mode::Scale:
        ExpectVec(o.LocalScale(), Vec3(2.0f));
        break;
      default:
        ExpectVec(o.LocalEulerAngles(), Vec3(0, 0, 40));
        break;
    }
  };
  expect_end();
  // Moves all three properties off their end values, so that one more step of a live routine would
  // show as a change.
  o.SetLocalPosition(Vec3(7, 7, 7));
  o.SetLocalScale(Vec3(7.0f));
  o.SetLocalEulerAngles(Vec3(7, 7, 7));
  test_support::TickOneStep(world, 0.25f);
  EXPECT_EQ(o.LocalPosition(), Vec3(7, 7, 7));  // the routine has ended
  EXPECT_EQ(o.LocalScale(), Vec3(7.0f));
  EXPECT_EQ(o.LocalEulerAngles(), Vec3(7, 7, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TweenWithoutCurve,
    ::testing::Values(NoCurveCase{Tween::Mode::Position, Tween::Spoce::Local},
                      NoCurveCase{Tween::Mode::Position, Tween::Spoce::World},
                      NoCurveCase{Tween::Mode::Scale, Tween::Spoce::World},
                      NoCurveCase{Tween::Mode::EulerAngles, Tween::Spoce::Local},
                      NoCurveCase{Tween::Mode::EulerAngles, Tween::Spoce::World}),
    [](const auto& info) {
      // The names are indexed by the mode's numeric value, so their order must follow the enum's.
      // The first entry fills index 0 although no case here uses it.
      return test_support::IndexedCaseName(
          info, std::string(std::array{"None", "Position", "Scale",
                                       "EulerAngles"}[static_cast<int>(info.param.mode)]) +
                    (info.param.space == Tween::Spoce::Local ? " Local" : " World"));
    });

TEST_F(TweenTest, UnknownSpaceStartsNothing) {
  Tween* tween = MakeTween(Tween::Mode::Position, static_cast<Tween::Spoce>(7));
  tween->StartPos = Vec3(3, 3, 3);
  tween->Curve = UnitRamp(WrapMode::Hold);
  tween->Play();
  test_support::TickOneStep(world, 0.25f);
  // Not even the start value is applied, which would have put the object at 3 on each axis.
  ExpectVec(tween->Owner().LocalPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(tween->NormalTime(), 0.0f);
}

TEST_F(TweenTest, SwitchingTheComponentOnPlaysAnewButOffDoesNotStop) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  TraceLocalY(tween, 0.25f, 1);  // at 5

  // The routine does not depend on the component's enabled flag: it goes on from 5 to 7.5 in the
  // next frame.
  tween->SetEnabled(false);
  test_support::TickOneStep(world, 0.25f);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 7.5f, kEps);  // still running

  tween->SetEnabled(true);  // plays from the start, first step inside
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 2.5f, kEps);
  test_support::TickOneStep(world, 0.25f);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 5.0f, kEps);

  // With this off, switching the component on leaves the running routine alone, so the next frame
  // goes from 5 to 7.5. A restart would have been back at 5 after that frame.
  tween->PlayOnEnable = false;
  tween->SetEnabled(false);
  tween->SetEnabled(true);
  test_support::TickOneStep(world, 0.25f);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 7.5f, kEps);  // not restarted
}

TEST_F(TweenTest, DeactivatingEndsWithoutTheEndValueAndActivatingPlaysAgain) {
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->EndPos = Vec3(0, 10, 0);
  tween->Curve = UnitRamp(WrapMode::Hold);
  TraceLocalY(tween, 0.25f, 1);  // at 5

  tween->Owner().SetActive(false);
  // Unlike disabling the component, deactivating its object ends the routine. These four frames
  // would have carried the curve to its last key, so staying at 5 shows that neither a step nor
  // the end value was applied.
  for (int i = 0; i < 4; ++i) test_support::TickOneStep(world, 0.25f);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 5.0f, kEps);

  tween->Owner().SetActive(true);
  EXPECT_NEAR(tween->Owner().LocalPosition().y, 2.5f, kEps);
  // One step's worth of time shows a new run, not the old one continued.
  EXPECT_NEAR(tween->NormalTime(), 0.25f, kEps);
}

TEST_F(TweenTest, TemplateTweenPlaysWhenInstantiated) {
  const auto tmpl = engine::Template::FromText(R"({
    "name": "Needle",
    "components": [{
      "type": "Tween", "TweenMode": 1, "TweenSpoce": 1, "TimeScale": 2,
      "StartPos": [0, 0, 0], "EndPos": [0, 10, 0],
      "Curve": {"linear": [[0, 0], [1, 1]], "post": "hold"}
    }]
  })",
                                               "needle.json");
  ASSERT_NE(tmpl, nullptr);
  world.SetStepLength(0.5f);
  // The tween plays during instantiation with the fields from the text already in place: 0.5 / 2 =
  // 0.25 of curve time, so y is 2.5 by the time the call returns.
  SceneObject* needle = engine::Instantiate(world, *tmpl);
  ASSERT_NE(needle, nullptr);
  ExpectVec(needle->LocalPosition(), Vec3(0, 2.5f, 0));
  // This frame is shorter than the step before it: 0.25 / 2 = 0.125 of curve time adds 1.25.
  test_support::TickOneStep(world, 0.25f);
  ExpectVec(needle->LocalPosition(), Vec3(0, 3.75f, 0));
}

TEST_F(TweenTest, NonPositiveTimeScaleIsReported) {
  // Opened before the tween exists, so the count of one line covers its creation as well as Play.
  engine::ScopedLogCapture log;
  Tween* tween = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  tween->Curve = UnitRamp(WrapMode::Hold);
  tween->TimeScale = 0.0f;
  tween->Play();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Tweened"), std::string::npos);
  EXPECT_NE(log.Lines()[0].find("TimeScale"), std::string::npos);
}

TEST_F(TweenTest, TriggerSwitchesTweensOnAndLeavesRunningOnesAlone) {
  Tween* idle = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  idle->EndPos = Vec3(0, 10, 0);
  idle->Curve = UnitRamp(WrapMode::Hold);
  // Switched off before it has ever played, so it waits at time 0 until something enables it,
  // which also starts it.
  idle->SetEnabled(false);
  Tween* running = MakeTween(Tween::Mode::Position, Tween::Spoce::Local);
  running->EndPos = Vec3(0, 10, 0);
  running->Curve = UnitRamp(WrapMode::Hold);
  world.SetStepLength(0.1f);
  running->Play();

  SceneObject* gate = world.CreateObject("Trigger");
  gate->SetPosition(Vec3(0, 0, 5));
  auto* volume = gate->AddComponent<engine::BoxCollider>();
  volume->isTrigger = true;
  volume->size = Vec3(4, 4, 0.2f);
  auto* trigger = gate->AddComponent<TweenTrigger>();
  trigger->Tweens = {idle, running};

  SceneObject* ball = world.CreateObject("Ball");
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<engine::Body>();
  // The ball is still at z 0, away from the volume, so nothing is triggered. The running tween
  // goes from 0.1, its step inside Play, to 0.2.
  test_support::TickOneStep(world, 0.1f);
  EXPECT_FALSE(idle->Enabled());
  EXPECT_EQ(idle->NormalTime(), 0.0f);

  // The volume is only 0.2 thick around z 5 and the ball's centre jumps from 0 to 10, so the entry
  // has to be found from the path between the two positions, not from an overlap at either end.
  ball->SetPosition(Vec3(0, 0, 10));  // through the volume
  test_support::TickOneStep(world, 0.1f);
  EXPECT_TRUE(idle->Enabled());
  // Played inside the physics entries; a routine started in a frame steps from the next.
  EXPECT_NEAR(idle->NormalTime(), 0.1f, kEps);
  EXPECT_NEAR(running->NormalTime(), 0.3f, kEps);  // not restarted

  ball->SetPosition(Vec3(0, 0, 0));  // and through it again: a second entry
  test_support::TickOneStep(world, 0.1f);
  // The tween is enabled by now, so the second entry leaves it alone and it goes on from 0.1 to
  // 0.2; a restart would have put it back to 0.1.
  EXPECT_NEAR(idle->NormalTime(), 0.2f, kEps);
  EXPECT_NEAR(running->NormalTime(), 0.4f, kEps);
  EXPECT_NEAR(idle->Owner().LocalPosition().y, 2.0f, kEps);
}

}  // namespace
