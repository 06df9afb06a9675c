#include "core/mono_timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/case_name.h"
#include "tests/support/one_step.h"

namespace {

using engine::Ref;
using engine::SceneObject;

class MonoTimerTest : public ::testing::Test {
 protected:
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) test_support::TickOneStep(world, dt);
  }
  engine::World world;
};

TEST_F(MonoTimerTest, CountdownReportsRemainingFractionThenCompletes) {
  world.SetStepLength(0.25f);
  std::vector<float> ps;
  int completed_at = -1;
  int frame = 0;
  SceneObject* scope = world.CreateObject("scope");
  MonoTimer::Start(
      1.0f, [&](float p) { ps.push_back(p); }, [&] { completed_at = frame; }, scope);
  EXPECT_EQ(ps, (std::vector<float>{0.75f}));  // inside Start
  for (frame = 1; frame <= 5; ++frame) test_support::TickOneStep(world, 0.25f);
  EXPECT_EQ(ps, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
  // The fraction reaches 0 in frame 3 and the completion waits for frame 4; the fifth frame adds
  // no call.
  EXPECT_EQ(completed_at, 4);
}

TEST_F(MonoTimerTest, FrameTimeLongerThanTheTimeGivesOneUpdateOfZero) {
  world.SetStepLength(0.3f);
  std::vector<float> ps;
  bool done = false;
  MonoTimer::Start(
      0.1f, [&](float p) { ps.push_back(p); }, [&] { done = true; }, nullptr);
  // The 0.3 step overshoots the 0.1 countdown, and the fraction is held at 0 instead of going
  // negative. The completion still waits for the next frame.
  EXPECT_EQ(ps, (std::vector<float>{0.0f}));
  EXPECT_FALSE(done);
  test_support::TickOneStep(world, 0.3f);
  EXPECT_TRUE(done);
}

TEST_F(MonoTimerTest, ZeroTimeWithoutUpdateCompletesNextFrame) {
  bool done = false;
  MonoTimer::Start(
      0.0f, nullptr, [&] { done = true; }, nullptr);
  EXPECT_FALSE(done);
  test_support::TickOneStep(world, 0.016f);
  EXPECT_TRUE(done);
}

struct LoopCase {
  float dt;
  std::vector<int> frames_with_update;  // counting the starting frame as 1
};

class MonoTimerLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(MonoTimerLoop, RunsInEveryFrameThatUsesUpThePeriod) {
  engine::World world;
  const LoopCase c = GetParam();
  world.SetStepLength(c.dt);
  std::vector<int> frames;
  // Starts at 1 because Loop takes its first step before it returns, so the starting frame already
  // counts towards the period.
  int frame = 1;
  MonoTimer::Loop(
      1.0f, [&] { frames.push_back(frame); }, nullptr, nullptr);
  for (frame = 2; frame <= 12; ++frame) test_support::TickOneStep(world, c.dt);
  EXPECT_EQ(frames, c.frames_with_update);
}

// With steps of 0.3 the sum passes the period of 1 in frame 4, at 1.2. The next call comes in
// frame 8, not 7, so the 0.2 left over is dropped and counting starts again from 0. With steps of
// 0.25 the sum is exactly 1 in frame 4, and reaching the period is enough.
INSTANTIATE_TEST_SUITE_P(Periods, MonoTimerLoop,
                         ::testing::Values(LoopCase{0.3f, {4, 8, 12}}, LoopCase{0.25f, {4, 8, 12}}),
                         [](const auto& info) {
                           return test_support::IndexedCaseName(
                               info, "step " + ::testing::PrintToString(info.param.dt));
                         });

TEST_F(MonoTimerTest, DestroyingOrDeactivatingTheScopeCancelsSilently) {
  for (bool destroy : {true, false}) {
    SceneObject* scope = world.CreateObject("scope");
    int updates = 0;
    bool done = false;
    Ref<MonoTimer> t = MonoTimer::Start(
        1.0f, [&](float) { ++updates; }, [&] { done = true; }, scope);
    if (destroy) {
      world.DestroyNow(scope);
    } else {
      scope->SetActive(false);
    }
    Frames(10, 0.25f);
    // The one update is the step inside Start; ten frames of 0.25 would otherwise have finished
    // the countdown.
    EXPECT_EQ(updates, 1) << destroy;
    EXPECT_FALSE(done) << destroy;
    EXPECT_FALSE(t) << destroy;
    if (!destroy) {
      scope->SetActive(true);  // a timer never pauses: it is gone for good
      Frames(10, 0.25f);
      EXPECT_EQ(updates, 1);
    }
  }
}

TEST_F(MonoTimerTest, DestroyRemovesOnlyWhatTheTimerOwns) {
  SceneObject* scope = world.CreateObject("scope");
  // A second timer on the same object shows that Destroy removes just the one component it is
  // called on, neither its siblings nor a scope that the caller supplied.
  auto* other = scope->AddComponent<MonoTimer>();
  Ref<MonoTimer> scoped = MonoTimer::Start(5.0f, nullptr, nullptr, scope);
  scoped->Destroy();
  EXPECT_FALSE(scoped);
  EXPECT_EQ(scope->GetComponent<MonoTimer>(), other);
  EXPECT_TRUE(scope->IsAlive());

  Ref<MonoTimer> global = MonoTimer::Start(5.0f, nullptr, nullptr, nullptr);
  // Without a scope the timer gets an object of its own, and Destroy takes that object away too.
  Ref<SceneObject> own_scope(&global->Owner());
  EXPECT_TRUE(global->isGlobalScope);
  global->Destroy();
  EXPECT_FALSE(own_scope);
}

TEST_F(MonoTimerTest, HandleOfACompletedCountdownTestsEmpty) {
  Ref<MonoTimer> t = MonoTimer::Start(0.1f, nullptr, nullptr, nullptr);
  EXPECT_TRUE(t);
  Frames(3, 0.1f);
  EXPECT_FALSE(t);
}

// Timers that end leave their memory to the next ones: the new timers must be whole new
// timers (their own callbacks and times, reusable or not) and the old handles stay empty.
// More timers than the kept storage holds, in waves, on scopes that come and go.
TEST_F(MonoTimerTest, TimersStartedAfterOthersEndedAreNewTimers) {
  world.SetStepLength(0.25f);
  std::vector<Ref<MonoTimer>> ended;
  for (int wave = 0; wave < 3; ++wave) {
    const int count = 40 + 30 * wave;
    std::vector<int> completed_at(static_cast<size_t>(count), -1);
    std::vector<Ref<MonoTimer>> timers;
    int frame = 0;
    for (int i = 0; i < count; ++i) {
      SceneObject* scope = i % 3 == 0 ? nullptr : world.CreateObject("scope");
      const float time = 0.25f * static_cast<float>(1 + i % 4);
      auto done = [&completed_at, &frame, i] { completed_at[static_cast<size_t>(i)] = frame; };
      timers.push_back(i % 2 == 0 ? MonoTimer::Start(time, nullptr, done, scope)
                                  : MonoTimer::StartReusable(time, nullptr, done, scope));
    }
    for (const Ref<MonoTimer>& old : ended) ASSERT_FALSE(old);
    for (frame = 1; frame <= 6; ++frame) test_support::TickOneStep(world, 0.25f);
    for (int i = 0; i < count; ++i) {
      // A countdown of k steps completes one frame after its k-th.
      EXPECT_EQ(completed_at[static_cast<size_t>(i)], 1 + i % 4)
          << "wave " << wave << " timer " << i;
      const Ref<MonoTimer>& t = timers[static_cast<size_t>(i)];
      // A reusable countdown stays, idle; the others are gone.
      EXPECT_EQ(static_cast<bool>(t), i % 2 == 1) << "wave " << wave << " timer " << i;
      if (i % 2 == 1) {
        EXPECT_FALSE(t->IsRunning());
        t->Destroy();
      }
      ended.push_back(t);
    }
    test_support::TickOneStep(world, 0.25f);
  }
}

TEST_F(MonoTimerTest, FailingUpdateRunsCompletionInThatFrameAndEnds) {
  int calls = 0;
  int completed_at = -1;
  int frame = 0;
  Ref<MonoTimer> t = MonoTimer::Start(
      10.0f,
      [&](float) {
        // Call 1 comes inside Start and call 2 in frame 1. The exception does not leave the tick:
        // it cuts the countdown short with most of its 10 seconds left, and the completion does
        // not wait for another frame.
        if (++calls == 3) throw std::runtime_error("third");
      },
      [&] { completed_at = frame; }, nullptr);
  for (frame = 1; frame <= 5; ++frame) test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(completed_at, 2);  // the third call is in frame 2
  EXPECT_FALSE(t);
}

TEST_F(MonoTimerTest, FailingCompletionEndsTheRoutineButKeepsTheTimer) {
  // A completed countdown normally goes away, but a throw from its completion keeps that removal
  // from happening.
  Ref<MonoTimer> t = MonoTimer::Start(
      0.1f, nullptr, [] { throw std::runtime_error("x"); }, nullptr);
  Frames(3, 0.1f);
  EXPECT_TRUE(t);  // not destroyed, and no further calls
}

TEST_F(MonoTimerTest, FrameLoopCallsEveryFrameFromTheStart) {
  int calls = 0;
  Ref<MonoTimer> t = MonoTimer::FrameLoop([&] { ++calls; }, nullptr, nullptr);
  EXPECT_EQ(calls, 1);
  Frames(3, 0.1f);
  EXPECT_EQ(calls, 4);
  t->Destroy();
  Frames(3, 0.1f);
  EXPECT_EQ(calls, 4);
}

// A reusable countdown steps as Start's, goes idle instead of away when it completes, and
// runs again on the same component: a restart ends the run under way without its
// completion, and its first step runs inside the call.
TEST_F(MonoTimerTest, ReusableCountdownRestartsOnTheSameComponent) {
  world.SetStepLength(0.25f);
  SceneObject* scope = world.CreateObject("scope");
  std::vector<float> ps;
  int completions = 0;
  Ref<MonoTimer> t = MonoTimer::StartReusable(
      1.0f, [&](float p) { ps.push_back(p); }, [&] { ++completions; }, scope);
  EXPECT_EQ(ps, (std::vector<float>{0.75f}));
  Frames(1, 0.25f);
  t->Restart(0.5f);  // cancels the first run: no completion for it
  EXPECT_EQ(ps, (std::vector<float>{0.75f, 0.5f, 0.5f}));
  // Restart's own step gave (0.5 - 0.25) / 0.5 = 0.5. The first of these frames brings 0, the
  // second completes, and the third finds the timer idle.
  Frames(3, 0.25f);
  EXPECT_EQ(ps, (std::vector<float>{0.75f, 0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(completions, 1);  // one frame after p reached 0, as a countdown's
  ASSERT_TRUE(t) << "a completed reusable countdown stays";
  EXPECT_FALSE(t->IsRunning());
  Frames(2, 0.25f);
  EXPECT_EQ(ps.size(), 4u) << "idle: no more calls";

  t->Restart(0.25f);  // after completion, the same component runs again
  EXPECT_TRUE(t->IsRunning());
  // The fraction is already 0 inside Restart(0.25), yet the run counts as running until it
  // completes in the first of these frames.
  Frames(2, 0.25f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(scope->GetComponents<MonoTimer>().size(), 1u);

  t->Restart(1.0f);
  t->Cancel();
  // Eight frames are 2 seconds, twice what the cancelled run would have needed.
  Frames(8, 0.25f);
  EXPECT_EQ(completions, 2) << "a cancelled run never completes";

  t->Restart(1.0f);
  scope->SetActive(false);  // deactivating the scope still ends it for good
  EXPECT_FALSE(t);
}

// A completion that restarts its own timer starts the next run in place; the ending run
// does not touch it.
TEST_F(MonoTimerTest, ReusableCountdownRestartedFromItsOwnCompletion) {
  SceneObject* scope = world.CreateObject("scope");
  int completions = 0;
  // Declared before it is assigned because the completion captures it by reference. The completion
  // first runs in a later frame, when the handle is already set.
  Ref<MonoTimer> t;
  t = MonoTimer::StartReusable(
      0.1f, nullptr,
      [&] {
        // The first two completions each start another run and the third does not, so the count
        // stops at 3 and the timer is left idle.
        if (++completions < 3) t->Restart(0.1f);
      },
      scope);
  Frames(10, 0.1f);
  EXPECT_EQ(completions, 3);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->IsRunning());
}

}  // namespace
