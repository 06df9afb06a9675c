// The tentacle: dormant for a random time under a second, then one strike (the first
// living member dies, the arm swings 55 degrees in half a second), harmless afterwards.
#include "track/tentacle.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/components/animator.h"
#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Ref;
using engine::Vec3;
using track_test::kDt;
using track_test::TrackWorld;

class TentacleTest : public TrackWorld {
 protected:
  Tentacle* MakeTentacle(Vec3 at = Vec3(0, 0, 5)) {
    return Spawn("Prefab/Tentacle", at)->GetComponent<Tentacle>();
  }
};

TEST_F(TentacleTest, AnimationStartsAtARandomMomentWithinTheFirstSecond) {
  std::vector<Tentacle*> tentacles;
  for (int i = 0; i < 4; ++i) tentacles.push_back(MakeTentacle(Vec3(10.0f * i, 0, 5)));
  std::vector<int> started(tentacles.size(), -1);
  for (Tentacle* t : tentacles) EXPECT_FALSE(t->Animator->Enabled());
  for (int frame = 1; frame <= 62; ++frame) {
    world.Tick(kDt);
    for (size_t i = 0; i < tentacles.size(); ++i) {
      if (started[i] < 0 && tentacles[i]->Animator->Enabled()) started[i] = frame;
    }
  }
  for (int frame : started) {
    EXPECT_GE(frame, 1);
    EXPECT_LE(frame, 61);  // a second and the completing frame
  }
  EXPECT_GT(std::set<int>(started.begin(), started.end()).size(), 1u);
}

TEST_F(TentacleTest, StrikesTheFirstMemberOnceAndSwings) {
  ShoalSperm* shoal = MakeShoal(3);
  Tentacle* tentacle = MakeTentacle();
  const std::vector<Ref<Sperm>> members = shoal->Sperms();
  const Vec3 start = tentacle->Owner().LocalEulerAngles();
  ASSERT_EQ(start, Vec3(0, 0, 10));

  tentacle->OnTriggerEntry(BodyOf(members[0]));
  EXPECT_TRUE(members[0]->IsKilled());
  EXPECT_EQ(shoal->SpermCount(), 2);
  EXPECT_FALSE(tentacle->Collider->Enabled());
  EXPECT_EQ(EffectCount("effect_die"), 1);
  EXPECT_EQ(Vibrations(), 1);

  Frames(14);  // 0.25 s with the first step inside the strike: half way
  EXPECT_NEAR(tentacle->Owner().LocalEulerAngles().z, 10.0f + 27.5f, 0.01f);
  EXPECT_NEAR(tentacle->Owner().LocalEulerAngles().x, 0.0f, 1e-5f);
  Frames(20);
  EXPECT_EQ(tentacle->Owner().LocalEulerAngles(), Vec3(0, 0, 65));

  tentacle->OnTriggerEntry(BodyOf(members[1]));  // harmless now
  EXPECT_FALSE(members[1]->IsKilled());
  EXPECT_EQ(shoal->SpermCount(), 2);
  EXPECT_EQ(Vibrations(), 1);
}

TEST_F(TentacleTest, MemberKilledElsewhereFirstIsIgnored) {
  ShoalSperm* shoal = MakeShoal(2);
  Tentacle* tentacle = MakeTentacle();
  const std::vector<Ref<Sperm>> members = shoal->Sperms();
  members[0]->Kill();  // e.g. an obstacle earlier in the same frame's entries
  tentacle->OnTriggerEntry(BodyOf(members[0]));
  EXPECT_TRUE(tentacle->Collider->Enabled());  // still armed
  EXPECT_EQ(Vibrations(), 1);                  // the first death's only

  tentacle->OnTriggerEntry(Stranger());
  EXPECT_TRUE(tentacle->Collider->Enabled());

  tentacle->OnTriggerEntry(BodyOf(members[1]));
  EXPECT_TRUE(members[1]->IsKilled());
  EXPECT_FALSE(tentacle->Collider->Enabled());
}

TEST_F(TentacleTest, SeveralMembersThroughTheVolumeInOneFrameLoseOnlyOne) {
  ShoalSperm* shoal = MakeShoal(5);
  MakeTentacle();
  Frames(1);
  shoal->Owner().SetPosition(Vec3(0, 0, 10));  // all five cross the arm's volume
  Frames(1);
  EXPECT_EQ(shoal->SpermCount(), 4);
  EXPECT_EQ(EffectCount("effect_die"), 1);
  EXPECT_EQ(Vibrations(), 1);
  shoal->Owner().SetPosition(Vec3(0, 0, 0));  // and back through it: inert
  Frames(2);
  EXPECT_EQ(shoal->SpermCount(), 4);
}

}  // namespace
