// The fixed step: a display frame runs the whole steps its time holds, each a full frame of
// the step's length; the remainder waits for the next display frame; at most 1/3 s of steps
// per display frame; bad frame times count as 0; timed input applies at its step; systems
// run in their fixed order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Counts the every-frame steps and the frame time each one saw.
class StepProbe : public Component {
  MS_COMPONENT(StepProbe)

 public:
  std::vector<float> frame_times;

 protected:
  void OnUpdate() override { frame_times.push_back(GetWorld().FrameTime()); }
};

struct RateCase {
  float display_dt;
  int frames;
  uint64_t steps;  // of 1/60 s
};

TEST(WorldStep, EveryDisplayRateRunsTheSameStepsOfTheStepLength) {
  // One second of display frames at each rate is 60 steps of 1/60 s (to the rounding of a
  // float frame time, which a later frame makes up).
  for (const RateCase c : {RateCase{1.0f / 240.0f, 240, 60}, RateCase{1.0f / 144.0f, 144, 60},
                           RateCase{1.0f / 60.0f, 60, 60}, RateCase{1.0f / 15.0f, 15, 60},
                           RateCase{0.2f, 5, 60}, RateCase{0.25f, 4, 60}}) {
    SCOPED_TRACE("display frame " + std::to_string(c.display_dt));
    World world;
    auto* probe = world.CreateObject("o")->AddComponent<StepProbe>();
    for (int i = 0; i < c.frames; ++i) {
      world.Tick(c.display_dt);
      EXPECT_GE(world.StepAlpha(), 0.0f);
      EXPECT_LT(world.StepAlpha(), 1.0f);
    }
    EXPECT_NEAR(static_cast<double>(world.FrameCount()), static_cast<double>(c.steps), 1.0);
    EXPECT_EQ(probe->frame_times.size(), world.FrameCount());
    for (float dt : probe->frame_times) EXPECT_EQ(dt, World::kDefaultStepLength);
    EXPECT_NEAR(world.Time(), static_cast<double>(world.FrameCount()) / 60.0, 1e-6);
  }
}

TEST(WorldStep, AFifthOfASecondIsTwelveStepsAndTheRemainderIsTheAlpha) {
  World world;
  world.Tick(0.2f);
  EXPECT_EQ(world.StepsLastTick(), 12);
  world.SetStepLength(0.1f);
  world.Tick(0.25f);
  EXPECT_EQ(world.StepsLastTick(), 2);
  EXPECT_NEAR(world.StepAlpha(), 0.5f, 1e-4f);
  EXPECT_NEAR(world.DisplayTime() - world.Time(), 0.05, 1e-6);
  world.Tick(0.05f);  // the remainder makes a step
  EXPECT_EQ(world.StepsLastTick(), 1);
  EXPECT_NEAR(world.StepAlpha(), 0.0f, 1e-4f);
}

TEST(WorldStep, AtMostAThirdOfASecondOfStepsPerDisplayFrame) {
  World world;
  world.Tick(5.0f);
  EXPECT_EQ(world.StepsLastTick(), 20);
  EXPECT_NEAR(world.Time(), 1.0 / 3.0, 1e-6);
  world.Tick(0.0f);  // the rest was dropped, not kept for later
  EXPECT_EQ(world.StepsLastTick(), 0);
  // Many long frames in a row: never more than 20 steps each, never a backlog.
  for (int i = 0; i < 10; ++i) {
    world.Tick(1.0f / 3.0f + 0.01f);
    EXPECT_LE(world.StepsLastTick(), 20);
    EXPECT_LT(world.StepAlpha(), 1.0f);
  }
}

// A step longer than the clamp (a slow-motion test world) still runs once per display
// frame that lasts it, and never twice for a longer one.
TEST(WorldStep, AStepLongerThanTheClampRunsOncePerFrameOfItsLength) {
  World world;
  world.SetStepLength(0.5f);
  for (int i = 0; i < 4; ++i) {
    world.Tick(0.5f);
    EXPECT_EQ(world.StepsLastTick(), 1) << "frame " << i;
  }
  EXPECT_NEAR(world.Time(), 2.0, 1e-6);
  world.Tick(5.0f);
  EXPECT_EQ(world.StepsLastTick(), 1);
  EXPECT_LT(world.StepAlpha(), 1.0f);
}

TEST(WorldStep, BadFrameTimesCountAsZeroWithOneLogLine) {
  ScopedLogCapture log;
  World world;
  world.Tick(1.0f / 60.0f);
  for (const float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -0.5f}) {
    world.Tick(bad);
    EXPECT_EQ(world.StepsLastTick(), 0);
    EXPECT_TRUE(std::isfinite(world.Time()));
    EXPECT_TRUE(std::isfinite(world.DisplayTime()));
  }
  EXPECT_EQ(world.FrameCount(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("counts as 0"), std::string::npos) << log.Lines()[0];
  world.Tick(1.0f / 60.0f);  // and the world goes on
  EXPECT_EQ(world.FrameCount(), 2u);
}

TEST(WorldStep, StepLengthsThatAreNotPositiveAreRefused) {
  ScopedLogCapture log;
  World world;
  for (const float bad : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
    world.SetStepLength(bad);
    EXPECT_EQ(world.StepLength(), World::kDefaultStepLength);
  }
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST(WorldStep, TimedInputAppliesAtTheFirstStepStartingAtOrAfterItsTime) {
  World world;
  world.SetStepLength(0.02f);
  std::vector<std::string> journal;
  auto note = [&](const std::string& what) {
    return [&journal, what](World& w) {
      journal.push_back(what + "@" + std::to_string(w.FrameCount()));
    };
  };
  // Steps start at 0, 0.02, 0.04, 0.06…; FrameCount() is the number of steps before.
  world.QueueInput(0.05, note("b"));
  world.QueueInput(0.0, note("a"));
  world.QueueInput(0.05, note("c"));  // equal times: in the order queued
  world.QueueInput(0.04, [&](World& w) {
    journal.push_back("d@" + std::to_string(w.FrameCount()));
    w.QueueInput(w.Time() + 0.005, note("e"));  // queued by an event: the next step
  });
  world.Tick(0.1f);  // one display frame holds five steps
  EXPECT_EQ(journal, (std::vector<std::string>{"a@0", "d@2", "e@3", "b@3", "c@3"}));
  EXPECT_EQ(world.QueuedInputCount(), 0u);
}

TEST(WorldStep, TheStepInputSourceActsEveryStepAndMayReplaceItself) {
  World world;
  std::vector<std::string> journal;
  int calls = 0;
  world.SetStepInputSource([&](World& w) {
    journal.push_back("first@" + std::to_string(w.FrameCount()));
    if (++calls == 2) {
      w.SetStepInputSource([&](World& w2) {
        journal.push_back("second@" + std::to_string(w2.FrameCount()));
        if (w2.FrameCount() == 3) w2.SetStepInputSource(nullptr);
      });
    }
  });
  world.Tick(6.0f / 60.0f);  // six steps
  EXPECT_EQ(world.StepsLastTick(), 6);
  EXPECT_EQ(journal, (std::vector<std::string>{"first@0", "first@1", "second@2", "second@3"}));
}

// Systems that note when they run.
std::vector<std::string>* g_system_journal = nullptr;
class RoutingLike final : public WorldSystem {
 public:
  explicit RoutingLike(World&) {}
  SystemOrder Order() const override { return SystemOrder::PointerRouting; }
  void BeforeFrame(float) override { g_system_journal->push_back("routing"); }
};
class PhysicsLike final : public WorldSystem {
 public:
  explicit PhysicsLike(World&) {}
  SystemOrder Order() const override { return SystemOrder::Physics; }
  void BeforeFrame(float) override { g_system_journal->push_back("physics"); }
};
class OtherSystem final : public WorldSystem {
 public:
  explicit OtherSystem(World&) {}
  void BeforeFrame(float) override { g_system_journal->push_back("other"); }
};

TEST(WorldStep, SystemsRunInTheirFixedOrderWhateverTheOrderOfFirstUse) {
  std::vector<std::string> journal;
  g_system_journal = &journal;
  World world;
  world.System<OtherSystem>();
  world.System<RoutingLike>();
  world.System<PhysicsLike>();
  world.QueueInput(0.0, [&](World&) { journal.push_back("input"); });
  world.Tick(1.0f / 60.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"input", "physics", "routing", "other"}));
  g_system_journal = nullptr;
}

}  // namespace
}  // namespace engine
