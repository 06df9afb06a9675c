// A swarm member: straight motions at its own speed started after the frame's updates,
// the newest target replacing the motion under way, the one-shot completion callback,
// the scale-in, and death.

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/log.h"
#include "swarm_test_world.h"
#include "tests/support/case_name.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using swarm_test::kDt;

// Runs a single member, or a small swarm of them, frame by frame at 1/32 s and compares positions,
// scale, callbacks and side effects with values worked out by hand. A target set by a test is only
// noted; the late step of the next frame starts the motion, later frames step it, and the
// completion callback runs one frame after arrival. The frame counts therefore carry the meaning:
// at speed 1 a unit takes 32 frames, plus one for the completion. The death tests call Kill
// directly and read the swarm, the scene roots and the vibration count before any further frame
// runs.
class SpermTest : public swarm_test::SwarmWorld {
 protected:
  // A member on its own under a parent, through its first frame.
  Sperm* MakeMember(const std::string& path = "Prefab/Sperm") {
    SceneObject* object = Spawn(path, world.CreateObject("Parent"));
    if (object == nullptr) return nullptr;
    Frames(1);
    return object->GetComponent<Sperm>();
  }
  // Counts every root of that name, so that two effects played in one frame show as 2, which a
  // lookup by name could not tell from one. It sees parentless objects only, which is enough
  // because the death effect has no parent.
  int CountRootsNamed(const std::string& name) const {
    int n = 0;
    for (const SceneObject* root : world.Roots()) n += root->Name() == name ? 1 : 0;
    return n;
  }
};

struct MotionCase {
  float speed;
  float distance;
  // Distance over speed, divided by 1/32 s and rounded up: 2 / 5 = 0.4 s is 12.8 frames, hence 13.
  int frames_to_arrive;  // at 1/32 s, counting the frame in which the motion starts
};

class SpermMotionTest : public SpermTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(SpermMotionTest, TakesDistanceOverSpeedInAStraightLine) {
  const MotionCase c = GetParam();
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  sperm->SetSpeed(c.speed);
  int completions = 0;
  sperm->OnMoveComplete = [&] { ++completions; };
  sperm->SetTargetLocalPos(Vec3(c.distance, 0, 0));
  EXPECT_EQ(sperm->Owner().LocalPosition(), Vec3(0.0f)) << "nothing moves before the late step";

  const float duration = c.distance / c.speed;
  // Stops one frame short of arrival. For speed 5 the last pass is frame 12, where 12/32 s of 0.4
  // s gives 2 × 0.9375 = 1.875, still below the target.
  for (int frame = 1; frame < c.frames_to_arrive; ++frame) {
    Frames(1);
    const float expected = c.distance * std::min(1.0f, float(frame) * kDt / duration);
    ASSERT_NEAR(sperm->Owner().LocalPosition().x, expected, 1e-5f) << "frame " << frame;
    ASSERT_LT(sperm->Owner().LocalPosition().x, c.distance) << "frame " << frame;
    ASSERT_EQ(sperm->Owner().LocalPosition().y, 0.0f);
  }
  // The arrival must be exact, not merely near: the last step lands on the target even where the
  // duration is no whole number of frames.
  Frames(1);
  EXPECT_EQ(sperm->Owner().LocalPosition(), Vec3(c.distance, 0, 0));
  EXPECT_EQ(completions, 0) << "the completion runs one frame after the last step";
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(sperm->IsMoving());
}

// 2 units at speed 1: 2 s = 64 frames; at speed 5: 0.4 s, reached in the 13th frame.
INSTANTIATE_TEST_SUITE_P(Speeds, SpermMotionTest,
                         ::testing::Values(MotionCase{1.0f, 2.0f, 64}, MotionCase{5.0f, 2.0f, 13}),
                         [](const auto& info) {
                           // Gives "00_speed_1" and "01_speed_5"; the index keeps the names unique
                           // and in table order.
                           return test_support::IndexedCaseName(
                               info, "speed " + ::testing::PrintToString(info.param.speed));
                         });

TEST_F(SpermTest, ANearTargetCancelsTheMotionAndKeepsTheCallbackPending) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  int completions = 0;
  sperm->OnMoveComplete = [&] { ++completions; };
  sperm->SetTargetLocalPos(Vec3(2, 0, 0));
  Frames(8);
  // The next frame's timer step runs before the late step takes the target: the member
  // will stand at 2 × 9/64 when it compares.
  const Vec3 stopped(2.0f * 9.0f / 64.0f, 0, 0);
  // The offset of 0.00005 is small enough to count as already there, so no new motion starts, yet
  // the one under way is still dropped.
  sperm->SetTargetLocalPos(stopped + Vec3(0.00005f, 0, 0));
  Frames(1);
  EXPECT_FALSE(sperm->IsMoving());
  // Longer than the 64 frames the cancelled motion needed in all, so a motion that had survived
  // would have arrived and called back by now.
  Frames(80);
  EXPECT_EQ(sperm->Owner().LocalPosition(), stopped) << "stays where the cancelled motion left it";
  EXPECT_EQ(completions, 0);
  ASSERT_TRUE(sperm->OnMoveComplete) << "still pending";

  sperm->SetTargetLocalPos(Vec3(0, 0, 1));
  Frames(80);
  EXPECT_EQ(completions, 1) << "the next completed motion calls it";
}

TEST_F(SpermTest, OnlyTheLastTargetOfAFrameIsUsed) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  sperm->SetTargetLocalPos(Vec3(1, 0, 0));
  sperm->SetTargetLocalPos(Vec3(0, 0, 1));
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    // Checked in every frame, because a first target that was followed even for one step would
    // show up as a sideways x long before the end.
    ASSERT_EQ(sperm->Owner().LocalPosition().x, 0.0f);
  }
  EXPECT_EQ(sperm->Owner().LocalPosition(), Vec3(0, 0, 1));
}

TEST_F(SpermTest, ANewTargetRestartsFromWhereTheMemberIs) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  int completions = 0;
  sperm->OnMoveComplete = [&] { ++completions; };
  sperm->SetTargetLocalPos(Vec3(1, 0, 0));
  // Half of the 32-frame motion, so the new target arrives while the old motion is still running.
  Frames(16);
  EXPECT_NEAR(sperm->Owner().LocalPosition().x, 0.5f, 1e-6f);
  const Vec3 target(0.5f, 0, 1);
  sperm->SetTargetLocalPos(target);
  Frames(1);
  // The old motion took its 17th step, then the new one started there and took its first.
  const Vec3 from(17.0f / 32.0f, 0, 0);
  // At speed 1 one frame covers kDt units, so the share of the way is kDt over the whole distance
  // from the new starting point.
  const Vec3 expected = from + (target - from) * (kDt / glm::length(target - from));
  EXPECT_NEAR(glm::length(sperm->Owner().LocalPosition() - expected), 0.0f, 1e-6f);
  EXPECT_EQ(completions, 0) << "the cancelled motion does not complete";
  Frames(40);
  EXPECT_EQ(sperm->Owner().LocalPosition(), target);
  EXPECT_EQ(completions, 1);
}

// Motions one after another, interrupted or completed, add nothing to the member's object:
// a formation change makes no component.
TEST_F(SpermTest, MotionsAddNoComponent) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  SceneObject& self = sperm->Owner();
  // Taken after the member's first frame, so that whatever its creation adds is already in the
  // count.
  const size_t before = self.Components().size();
  sperm->SetTargetLocalPos(Vec3(1, 0, 0));
  Frames(1);
  EXPECT_TRUE(sperm->IsMoving());
  EXPECT_EQ(self.Components().size(), before);
  sperm->SetTargetLocalPos(Vec3(0, 0, 1));  // interrupts
  Frames(80);                               // completes
  EXPECT_FALSE(sperm->IsMoving());
  EXPECT_EQ(self.LocalPosition(), Vec3(0, 0, 1));
  sperm->SetTargetLocalPos(Vec3(0.5f, 0, 0));  // after completion
  Frames(1);
  EXPECT_TRUE(sperm->IsMoving());
  // Compared while a motion is running, when a component made for that motion would still be
  // present.
  EXPECT_EQ(self.Components().size(), before);
}

// What ends a motion half way: the member stays where the last step put it, the
// completion never runs, and the member's next motion starts afresh.
struct MotionEndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; all they act on comes
  // through the member.
  void (*end)(Sperm& sperm);
};

class SpermMotionEndTest : public SpermTest, public ::testing::WithParamInterface<MotionEndCase> {};

TEST_P(SpermMotionEndTest, StopsWhereItIsWithoutCompleting) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  SceneObject& self = sperm->Owner();
  int completions = 0;
  sperm->OnMoveComplete = [&] { ++completions; };
  sperm->SetTargetLocalPos(Vec3(2, 0, 0));
  Frames(8);
  // 8 of 64 steps, about 0.25 along x. The position is read before the motion is ended, since
  // ending it must not move the member.
  const Vec3 stopped = self.LocalPosition();
  ASSERT_GT(stopped.x, 0.0f);
  // Tells afterwards whether the member component survived; the raw pointer cannot be asked once
  // the component is destroyed.
  const engine::Ref<Sperm> ref(sperm);
  GetParam().end(*sperm);
  Frames(80);
  // Brings the deactivated object back before the checks, so they also show that reactivating does
  // not resume or complete the old motion. In the other cases the object is already active.
  self.SetActive(true);
  EXPECT_EQ(self.LocalPosition(), stopped);
  EXPECT_EQ(completions, 0);
  // Destroying the component leaves its object alive, so `self` was still good for the checks
  // above, but `sperm` must not be touched from here on.
  if (ref.Get() == nullptr) return;
  EXPECT_FALSE(sperm->IsMoving());
  sperm->SetTargetLocalPos(Vec3(0, 0, 1));
  Frames(1);
  EXPECT_TRUE(sperm->IsMoving());
  Frames(80);
  EXPECT_EQ(self.LocalPosition(), Vec3(0, 0, 1));
  EXPECT_EQ(completions, 1) << "the pending completion runs once, for the next motion";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SpermMotionEndTest,
    ::testing::Values(
        MotionEndCase{"ObjectDeactivated", [](Sperm& s) { s.Owner().SetActive(false); }},
        MotionEndCase{"ObjectDeactivatedAndBackInTheSameFrame",
                      [](Sperm& s) {
                        // Off and on with no frame between: the motion has to end at the
                        // deactivation itself, as a check made once per frame would see an active
                        // object.
                        s.Owner().SetActive(false);
                        s.Owner().SetActive(true);
                      }},
        MotionEndCase{"MemberDestroyedAtOnce", [](Sperm& s) { s.GetWorld().DestroyNow(&s); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A completion that ends the member's own life or starts its next motion, from inside the
// motion's last step.
TEST_F(SpermTest, ACompletionMayDeactivateTheMemberOrSendItOn) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  SceneObject& self = sperm->Owner();
  // The completion runs before the late step of its frame, so the target it sets is taken up in
  // that same frame instead of one later.
  sperm->OnMoveComplete = [sperm] { sperm->SetTargetLocalPos(Vec3(0, 0, 0.5f)); };
  sperm->SetTargetLocalPos(Vec3(0.5f, 0, 0));
  // 0.5 s to the first target, its completion in the 17th frame.
  Frames(17);
  EXPECT_TRUE(sperm->IsMoving()) << "the second motion started in the completion's frame";
  EXPECT_GT(self.LocalPosition().z, 0.0f);
  int completions = 0;
  sperm->OnMoveComplete = [&] {
    ++completions;
    self.SetActive(false);
  };
  // The diagonal from (0.5, 0, 0) to (0, 0, 0.5) is about 0.707 units, 23 frames and one more for
  // the completion.
  Frames(40);
  EXPECT_EQ(self.LocalPosition(), Vec3(0, 0, 0.5f));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(sperm->IsMoving());
}

TEST_F(SpermTest, OnMoveCompleteRunsOnceAndIsClearedEvenIfItSetsItself) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  std::vector<std::string> calls;
  sperm->OnMoveComplete = [&] {
    calls.push_back("first");
    // Set while the first callback is running, and dropped when the member clears the field after
    // the call. A target set from a completion is kept, a new callback is not.
    sperm->OnMoveComplete = [&] { calls.push_back("second"); };
  };
  sperm->SetTargetLocalPos(Vec3(0.5f, 0, 0));
  Frames(40);
  sperm->SetTargetLocalPos(Vec3(0, 0, 0));
  Frames(40);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  EXPECT_FALSE(sperm->OnMoveComplete);
}

TEST_F(SpermTest, ASpeedChangeAffectsOnlyTheNextMotion) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  sperm->SetTargetLocalPos(Vec3(1, 0, 0));
  // Lets the late step start the motion at speed 1 before the speed changes.
  Frames(1);
  sperm->SetSpeed(5.0f);
  // 16 frames in all give 16/32 = 0.5. Had the new speed taken hold at once, the member would
  // already have reached 1.
  Frames(15);
  EXPECT_NEAR(sperm->Owner().LocalPosition().x, 0.5f, 1e-6f) << "still 1 unit per second";
}

TEST_F(SpermTest, ScalesInOverHalfASecondWhateverTheMotions) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  SceneObject& self = sperm->Owner();
  sperm->DoScale();
  // The first step runs inside the call: 1/16 of the half second is gone.
  EXPECT_NEAR(self.LocalScale().x, 0.1f + 0.9f / 16.0f, 1e-6f);
  for (int frame = 1; frame <= 15; ++frame) {
    // Retargets in frames 3, 6, 9, 12 and 15, so a scale-in that shared its timer with the motions
    // would be cut short. Each target is too far off to be reached here.
    if (frame % 3 == 0) sperm->SetTargetLocalPos(Vec3(float(frame), 0, 0));
    Frames(1);
    ASSERT_NEAR(self.LocalScale().x, 0.1f + 0.9f * float(frame + 1) / 16.0f, 1e-5f) << frame;
  }
  EXPECT_NEAR(self.LocalScale().x, 1.0f, 1e-6f);
  Frames(1);
  EXPECT_EQ(self.LocalScale(), Vec3(1.0f)) << "exactly 1 on completion";
  EXPECT_TRUE(sperm->IsMoving()) << "the motions went on beside it";
}

TEST_F(SpermTest, AuthoredFieldsComeFromTheTemplate) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  ASSERT_TRUE(sperm->Animator);
  EXPECT_EQ(sperm->Animator->Owner().Name(), "Body");
  ASSERT_TRUE(sperm->TailRenderer);
  EXPECT_EQ(sperm->TailRenderer->Owner().Name(), "Tail");
  ASSERT_TRUE(sperm->Rigidbody);
  EXPECT_EQ(&sperm->Rigidbody->Owner(), &sperm->Owner());
  // The tests that set no speed count their frames on this 1 unit per second.
  EXPECT_EQ(sperm->Speed(), 1.0f);
  EXPECT_FALSE(sperm->Shoal);
}

// ---- death ----

TEST_F(SpermTest, KillPlaysTheEffectAtTheAnimatedBodyThenLeavesTheSwarmAndVibrates) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->Owner().SetPosition(Vec3(4, 0, 10));
  AddMembers(*shoal, 3);
  Settle(*shoal);
  Sperm* victim = shoal->Sperms()[1].Get();
  const Vec3 body = victim->Animator->Owner().Position();
  // Guards the test itself: if the body stood at the member's own position, the check of the
  // effect's place could not tell the two apart.
  ASSERT_NE(body, victim->Owner().Position());

  victim->Kill();
  EXPECT_TRUE(victim->IsKilled());
  // Already 2 with no frame run: the member leaves the swarm inside Kill, while its object lives
  // until the end of the frame.
  EXPECT_EQ(shoal->SpermCount(), 2);
  EXPECT_EQ(vibration->Calls(), 1);
  SceneObject* effect = world.FindObjectByName("effect_die");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Parent(), nullptr);
  EXPECT_NEAR(glm::length(effect->Position() - body), 0.0f, 1e-6f);
  EXPECT_TRUE(effect->ActiveSelf());

  engine::Ref<Sperm> weak(victim);
  Frames(1);
  EXPECT_FALSE(weak) << "its object goes at the end of the frame";
  // 2 s is 64 frames; the extra one leaves room for the removal at the end of the effect's life.
  Frames(static_cast<int>(2.0f / kDt) + 1);
  EXPECT_EQ(world.FindObjectByName("effect_die"), nullptr) << "the effect lives 2 seconds";
}

TEST_F(SpermTest, WithoutAnAnimatorTheEffectPlaysAtTheMemberItself) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  // Must come before AddSperm, which makes the member from the template set at that moment.
  shoal->SpermTemplate =
      engine::Resources::Of(world).Load<engine::Template>("Prefab/SpermNoAnimator");
  shoal->Owner().SetPosition(Vec3(-2, 1, 7));
  shoal->AddSperm();
  Sperm* victim = shoal->Sperms()[0].Get();
  ASSERT_FALSE(victim->Animator);
  victim->Kill();
  SceneObject* effect = world.FindObjectByName("effect_die");
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(glm::length(effect->Position() - Vec3(-2, 1, 7)), 0.0f, 1e-6f);
}

TEST_F(SpermTest, KillTwiceInAFrameGivesTwoEffectsTwoVibrationsAndOneRemoval) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 3);
  Frames(1);
  Sperm* victim = shoal->Sperms()[0].Get();
  victim->Kill();
  victim->Kill();
  EXPECT_EQ(CountRootsNamed("effect_die"), 2);
  EXPECT_EQ(vibration->Calls(), 2);
  EXPECT_EQ(shoal->SpermCount(), 2);
  // The object's own end must not take a second member out of the swarm after Kill has already
  // removed it.
  Frames(1);
  EXPECT_EQ(shoal->SpermCount(), 2);
}

TEST_F(SpermTest, KillWithoutItsSwarmStillPlaysAndVibrates) {
  Sperm* sperm = MakeMember();
  ASSERT_NE(sperm, nullptr);
  sperm->Kill();
  EXPECT_EQ(CountRootsNamed("effect_die"), 1);
  EXPECT_EQ(vibration->Calls(), 1);
}

class SpermWithoutEffectsTest : public swarm_test::SwarmWorld {
 protected:
  // Points the world at its own data folder, in which the death effect cannot be loaded. The path
  // is joined to the macro as adjacent string literals.
  SpermWithoutEffectsTest() : SwarmWorld(MS_TEST_DATA_DIR "/swarm/without_effects") {}
};

TEST_F(SpermWithoutEffectsTest, AMissingDeathEffectIsLoggedAndTheDeathGoesOn) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 2);
  Frames(1);
  const size_t objects = world.LiveObjectCount();
  // Opened after the swarm is set up, so that only lines logged by Kill are counted.
  engine::ScopedLogCapture log;
  shoal->Sperms()[0]->Kill();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("\"Effect/effect_die\""), std::string::npos) << log.Lines()[0];
  EXPECT_EQ(shoal->SpermCount(), 1) << "removed from the swarm all the same";
  EXPECT_EQ(vibration->Calls(), 1);
  // Only the vibrator's own object is new.
  EXPECT_EQ(world.LiveObjectCount(), objects + 1);
}

}  // namespace
