// The diamond: turns about its own vertical axis; the first member to touch it takes it
// (one event to the game, one vibration, one effect), the others find it gone.
#include "track/diamonds.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_event.h"
#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Ref;
using engine::Vec3;
using track_test::TrackWorld;

// Keeps every GamePlayerGetDiamonds payload.
class PickupListener final : public engine::Component {
  MS_COMPONENT(PickupListener)
  std::vector<Ref<Diamonds>> taken;
  void on_GamePlayerGetDiamonds(EventPayload para) {
    taken.push_back(PayloadAs<Ref<Diamonds>>(para));
  }

 protected:
  void OnCreate() override {
    GameEvent<GEvent>::Add(GEvent::GamePlayerGetDiamonds,
                           EventHandler::Of(this, &PickupListener::on_GamePlayerGetDiamonds));
  }
};

class DiamondsTest : public TrackWorld {
 protected:
  PickupListener* Listen() {
    return world.CreateObject("Listener")->AddComponent<PickupListener>();
  }
};

TEST_F(DiamondsTest, TurnsSixtyDegreesPerSecondAboutItsOwnVerticalAxis) {
  engine::SceneObject* diamond = Spawn("Prefab/Diamond", Vec3(0, 0, 5));
  diamond->SetLocalEulerAngles(Vec3(30, 0, 0));  // tilted: its own axis is not world up
  const Vec3 up = diamond->Up();
  const Vec3 forward = diamond->Forward();
  Frames(30);  // half a second
  EXPECT_NEAR(glm::length(diamond->Up() - up), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(diamond->Forward(), forward))), 30.0f, 0.01f);
  // Turning toward its own +x: the turn is about +y, counter-clockwise from above.
  EXPECT_GT(glm::dot(glm::cross(forward, diamond->Forward()), up), 0.0f);
}

TEST_F(DiamondsTest, SeveralMembersTakeItOnce) {
  Game* game = MakeGame();
  PickupListener* listener = Listen();
  ShoalSperm* shoal = MakeShoal(5);
  engine::SceneObject* diamond = Spawn("Prefab/Diamond", Vec3(0, 0, 5));
  Frames(1);
  shoal->Owner().SetPosition(Vec3(0, 0, 10));  // all five touch it in this frame
  Frames(1);
  EXPECT_FALSE(diamond->ActiveSelf());
  ASSERT_EQ(listener->taken.size(), 1u);
  EXPECT_EQ(listener->taken[0].Get(), diamond->GetComponent<Diamonds>());
  EXPECT_EQ(game->RunTimeData().Diamonds, 1);
  EXPECT_EQ(Vibrations(), 1);
  ASSERT_EQ(EffectCount("effect_diamond"), 1);
  EXPECT_EQ(FirstEffect("effect_diamond")->Position(), Vec3(0, 0, 5));
  EXPECT_EQ(shoal->SpermCount(), 5);  // a pickup costs nothing

  const engine::Quat rotation = diamond->Rotation();
  Frames(10);
  EXPECT_EQ(diamond->Rotation(), rotation);  // stopped turning
}

TEST_F(DiamondsTest, StrangerAndTakenDiamondAreIgnored) {
  PickupListener* listener = Listen();
  ShoalSperm* shoal = MakeShoal(2);
  auto* diamond = Spawn("Prefab/Diamond", Vec3(0, 0, 5))->GetComponent<Diamonds>();
  diamond->OnTriggerEntry(Stranger());
  EXPECT_TRUE(diamond->Owner().ActiveSelf());
  diamond->OnTriggerEntry(BodyOf(shoal->Sperms()[0]));
  diamond->OnTriggerEntry(BodyOf(shoal->Sperms()[1]));
  EXPECT_EQ(listener->taken.size(), 1u);
  EXPECT_EQ(Vibrations(), 1);
  EXPECT_EQ(EffectCount("effect_diamond"), 1);
}

}  // namespace
