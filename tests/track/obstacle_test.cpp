// The obstacle kills every member entering it, for as long as it exists.
#include "track/obstacle.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Vec3;
using track_test::TrackWorld;

class ObstacleTest : public TrackWorld {};

TEST_F(ObstacleTest, WholeSwarmCrossingLosesEveryMember) {
  ShoalSperm* shoal = MakeShoal(10);
  Spawn("Prefab/Obstacle", Vec3(0, 0, 5));
  Frames(1);
  shoal->Owner().SetPosition(Vec3(0, 0, 10));
  Frames(1);
  EXPECT_EQ(shoal->SpermCount(), 0);
  EXPECT_EQ(EffectCount("effect_die"), 10);
  EXPECT_EQ(Vibrations(), 10);
}

TEST_F(ObstacleTest, MemberReachingTwoInOneFrameDiesOnce) {
  // The first obstacle along the way kills it; a killed member takes no further entries.
  ShoalSperm* shoal = MakeShoal(1);
  Spawn("Prefab/Obstacle", Vec3(0, 0, 6));
  Spawn("Prefab/Obstacle", Vec3(0, 0, 4));
  Frames(1);
  shoal->Owner().SetPosition(Vec3(0, 0, 10));
  Frames(1);
  EXPECT_EQ(EffectCount("effect_die"), 1);
  EXPECT_EQ(Vibrations(), 1);
  EXPECT_EQ(shoal->SpermCount(), 0);
}

TEST_F(ObstacleTest, StaysArmedAndIgnoresStrangers) {
  ShoalSperm* shoal = MakeShoal(2);
  auto* obstacle = Spawn("Prefab/Obstacle", Vec3(0, 0, 5))->GetComponent<Obstacle>();
  obstacle->OnTriggerEntry(Stranger());
  EXPECT_EQ(Vibrations(), 0);
  const auto members = shoal->Sperms();
  obstacle->OnTriggerEntry(BodyOf(members[0]));
  obstacle->OnTriggerEntry(BodyOf(members[1]));  // never used up
  EXPECT_TRUE(members[0]->IsKilled());
  EXPECT_TRUE(members[1]->IsKilled());
  EXPECT_EQ(shoal->SpermCount(), 0);
  EXPECT_EQ(Vibrations(), 2);
}

}  // namespace
