// The egg: solid until the first member's contact, then open, with one burst of bubbles at
// the first contact point.
#include "track/egg.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Vec3;
using track_test::TrackWorld;

class EggTest : public TrackWorld {};

TEST_F(EggTest, FirstMemberOpensItWithBubblesOnce) {
  ShoalSperm* shoal = MakeShoal(3);
  Egg* egg = Spawn("Prefab/Egg", Vec3(0, 0, 5))->GetComponent<Egg>();
  Frames(1);
  shoal->Owner().SetPosition(Vec3(0, 0, 10));  // all three reach the shell in this frame
  Frames(1);
  EXPECT_FALSE(egg->Collider->Enabled());
  ASSERT_EQ(EffectCount("effcet_bubble"), 1);
  // On the shell, on the side the members came from.
  const Vec3 at = FirstEffect("effcet_bubble")->Position();
  EXPECT_NEAR(glm::length(at - Vec3(0, 0, 5)), 1.0f, 0.05f);
  EXPECT_LT(at.z, 5.0f);

  shoal->Owner().SetPosition(Vec3(0, 0, 0));  // through it again: open now
  Frames(2);
  EXPECT_EQ(EffectCount("effcet_bubble"), 1);
  EXPECT_EQ(shoal->SpermCount(), 3);
  EXPECT_EQ(Vibrations(), 0);
}

TEST_F(EggTest, ContactWithoutAMemberChangesNothing) {
  Egg* egg = Spawn("Prefab/Egg", Vec3(0, 0, 5))->GetComponent<Egg>();
  engine::SceneObject* rock = world.CreateObject("Rock");
  rock->AddComponent<engine::SphereCollider>();
  rock->AddComponent<engine::Body>();
  Frames(1);
  rock->SetPosition(Vec3(0, 0, 10));
  Frames(1);
  EXPECT_TRUE(egg->Collider->Enabled());
  EXPECT_EQ(EffectCount("effcet_bubble"), 0);

  egg->OnCollisionEntry(engine::Collision{});  // no body at all
  EXPECT_TRUE(egg->Collider->Enabled());
}

}  // namespace
