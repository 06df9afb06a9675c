// Steering: a horizontal drag shifts the anchor sideways, measured against a 750-pixel
// reference screen, clamped to ±MaxOffset.

#include <gtest/gtest.h>

#include "core/game_event.h"
#include "engine/platform/log.h"
#include "engine/ui/pointer_input.h"
#include "swarm_test_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The expected values follow from 6 units per 750 pixels, that is 125 pixels per unit: a drag of
// 37.5 moves the anchor by 0.3 and one of 375 by 3, before the clamp to ±3.
struct DragCase {
  const char* name;
  float start_x;
  Vec2 drag;  // pixels since the previous frame
  bool can_opt;
  float screen_width;
  float expected_x;
};

class SteeringTest : public swarm_test::SwarmWorld,
                     public ::testing::WithParamInterface<DragCase> {};

TEST_P(SteeringTest, MovesTheAnchorByTheDrag) {
  const DragCase c = GetParam();
  engine::PointerInput::Of(world).SetScreenSize(Vec2(c.screen_width, 1334.0f));
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->CanOpt = c.can_opt;
  engine::SceneObject& anchor = *shoal->ShoalAnchor;
  // Values other than zero for y and z, so that a handler that wrote the whole position anew would
  // be caught.
  anchor.SetLocalPosition(Vec3(c.start_x, 0.25f, -1.0f));

  // Dispatch calls the handlers before it returns, so the anchor can be checked without running a
  // frame.
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, EventPayload(c.drag));

  EXPECT_NEAR(anchor.LocalPosition().x, c.expected_x, 1e-6f);
  EXPECT_EQ(anchor.LocalPosition().y, 0.25f) << "only x changes";
  EXPECT_EQ(anchor.LocalPosition().z, -1.0f);
}

// Clamping applies to the sum, not to the drag: from 2, a drag of 375 gives 5 and is held at 3;
// from -2.5, a drag of -750 gives -8.5 and is held at -3. The 1080-pixel case expects the same 3
// as the 750-pixel one, since the actual width has no influence.
INSTANTIATE_TEST_SUITE_P(
    Drags, SteeringTest,
    ::testing::Values(DragCase{"HalfTheReferenceWidthRight", 0, {375, 0}, true, 750, 3},
                      DragCase{"HalfTheReferenceWidthLeft", 0, {-375, 40}, true, 750, -3},
                      DragCase{"ScreenWidthCancels", 0, {375, 0}, true, 1080, 3},
                      DragCase{"SmallDrag", 0, {37.5f, 0}, true, 750, 0.3f},
                      DragCase{"ClampedRight", 2, {375, 0}, true, 750, 3},
                      DragCase{"ClampedLeft", -2.5f, {-750, 0}, true, 750, -3},
                      DragCase{"VerticalOnly", 1, {0, 300}, true, 750, 1},
                      DragCase{"CanOptFalse", 1, {375, 0}, false, 750, 1}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

class SteeringWorld : public swarm_test::SwarmWorld {};

TEST_F(SteeringWorld, TheAnchorNeverLeavesTheBoundOverManyDrags) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  // In units the anchor goes 1.6, 3, 3, 3, 2.28, -1.72, -3, -3, -2.04. The clamped value is what
  // the next drag starts from, so an excess is not stored up: the plain sum would be -5.36 and the
  // last drag would leave the anchor at the bound.
  const float drags[] = {200, 200, 200, 200, -90, -500, -500, -500, 120};
  for (float dx : drags) {
    GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, EventPayload(Vec2(dx, 0)));
    const float x = shoal->ShoalAnchor->LocalPosition().x;
    EXPECT_GE(x, -shoal->MaxOffset);
    EXPECT_LE(x, shoal->MaxOffset);
  }
  EXPECT_NEAR(shoal->ShoalAnchor->LocalPosition().x, -3.0f + 120.0f / 125.0f, 1e-5f);
}

TEST_F(SteeringWorld, ListensFromItsFirstFrameUntilItIsDestroyed) {
  // Spawned directly, because MakeShoal also runs the first frame, and that is when the swarm
  // registers its handler.
  engine::SceneObject* object = Spawn("Prefab/Shoal");
  ASSERT_NE(object, nullptr);
  auto* shoal = object->GetComponent<ShoalSperm>();
  const auto drag = EventPayload(Vec2(375, 0));
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, drag);
  EXPECT_EQ(shoal->ShoalAnchor->LocalPosition().x, 0.0f) << "not registered before its first frame";
  Frames(1);
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, drag);
  EXPECT_EQ(shoal->ShoalAnchor->LocalPosition().x, 3.0f);

  // One entry before the destruction gives the empty list below its meaning.
  ASSERT_EQ(GameEvent<GEvent>::Entries(GEvent::GamingInputMove).size(), 1u);
  world.Destroy(object);
  // Destruction is completed by the frame, so the handler list is read only after it.
  Frames(1);
  EXPECT_TRUE(GameEvent<GEvent>::Entries(GEvent::GamingInputMove).empty());
}

TEST_F(SteeringWorld, APayloadOfAnotherTypeIsLoggedAndIgnored) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  engine::ScopedLogCapture log;
  // A bare float where the handler expects a Vec2.
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, EventPayload(375.0f));
  EXPECT_EQ(shoal->ShoalAnchor->LocalPosition().x, 0.0f);
  ASSERT_EQ(log.Lines().size(), 1u);
  // The message has to name the event, so that the wrong dispatch can be found from the log.
  EXPECT_NE(log.Lines()[0].find("GamingInputMove"), std::string::npos);
}

TEST_F(SteeringWorld, ScreenWidthComesFromThePointerInput) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  EXPECT_EQ(shoal->ScreenWidth(), 750.0f);
  // Changed after the swarm was created: the width is read at each call and not kept from the
  // first frame.
  engine::PointerInput::Of(world).SetScreenSize(Vec2(1170, 2532));
  EXPECT_EQ(shoal->ScreenWidth(), 1170.0f);
}

}  // namespace
