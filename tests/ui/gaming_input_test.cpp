// The touch area through the real pointer routing: press, drag samples every frame, exit
// and release.
#include "ui/gaming_input.h"

#include <gtest/gtest.h>

#include "engine/ui/pointer_input.h"
#include "input_recorder.h"
#include "ui/gaming_ui.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using Events = std::vector<std::string>;

class GamingInputTest : public UiFixture {
 protected:
  void SetUp() override {
    hud = Root().ShowUI<GamingUI>("UI/GamingUI");
    ASSERT_NE(hud, nullptr);
    recorder = world.CreateObject("Recorder")->AddComponent<InputRecorder>();
    world.Tick(kFrame);  // the HUD's first frame
  }
  GamingInput& Area() { return *hud->GamingInput; }

  GamingUI* hud = nullptr;
  InputRecorder* recorder = nullptr;
  // Inside the touch area (the lower three quarters of the screen) and above it.
  const engine::Vec2 kInside{375, 500};
  const engine::Vec2 kAbove{375, 1200};
};

TEST_F(GamingInputTest, PressAndHoldSendsDownThenAStillMoveEveryFrame) {
  Pointer(kInside, true);
  for (int i = 0; i < 3; ++i) Pointer(kInside, true);
  EXPECT_TRUE(Area().PointMove());
  EXPECT_EQ(Area().LastMousePoint(), engine::Vec3(375, 500, 0));
  // The lift is a release and, as the pointer leaves the screen, an exit: both end the press.
  Pointer(kInside, false);
  EXPECT_EQ(recorder->events,
            (Events{"down", "move 0 0", "move 0 0", "move 0 0", "move 0 0", "up", "up"}));
  EXPECT_FALSE(Area().PointMove());
  EXPECT_FALSE(Area().LastMousePoint().has_value());
  world.Tick(kFrame);
  EXPECT_EQ(recorder->events.size(), 7u);  // idle: nothing more
}

// Movements are in the play area's reference pixels, 750 across the screen: the same drag
// as a share of the screen gives the same movement on every screen.
TEST_F(GamingInputTest, DragsAreReferencePixelsOfThePlayAreaWhateverTheScreenSize) {
  for (const float scale : {1.0f, 2.0f, 0.5f, 0.52f}) {
    const engine::Vec2 screen = engine::Vec2(750, 1334) * scale;
    engine::PointerInput::Of(world).SetScreenSize(screen);
    recorder->events.clear();
    recorder->moves.clear();
    const engine::Vec2 start(screen.x * 0.5f, screen.y * 0.3f);
    Pointer(start, true);
    Pointer(start + engine::Vec2(30, 10) * scale, true);
    Pointer(start + engine::Vec2(25, 10) * scale, true);
    SCOPED_TRACE("screen " + std::to_string(screen.x) + " x " + std::to_string(screen.y));
    ASSERT_EQ(recorder->events.size(), 4u);
    EXPECT_EQ(recorder->events[0], "down");
    EXPECT_EQ(recorder->events[1], "move 0 0");
    ASSERT_EQ(recorder->moves.size(), 3u);
    EXPECT_NEAR(recorder->moves[1].x, 30.0f, 1e-3f);
    EXPECT_NEAR(recorder->moves[1].y, 10.0f, 1e-3f);
    EXPECT_NEAR(recorder->moves[2].x, -5.0f, 1e-3f);
    EXPECT_NEAR(recorder->moves[2].y, 0.0f, 1e-3f);
    Pointer(start + engine::Vec2(25, 10) * scale, false);
  }
}

// A held finger while the drawing ratio changes (a slow phone draws fewer pixels): the
// screen's pixel size and the held position change together, and the area sees no movement.
TEST_F(GamingInputTest, AChangeOfTheDrawingRatioDuringAPressMovesNothing) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const engine::Vec2 points(390, 844);
  pointer.SetPixelRatio(2.0f);
  pointer.SetScreenSize(points * 2.0f);
  Pointer(engine::Vec2(300, 250) * 2.0f, true);
  for (const float ratio : {1.6f, 1.28f}) {
    pointer.SetPixelRatio(ratio);
    pointer.SetScreenSize(points * ratio);
    world.Tick(kFrame);
  }
  Pointer(engine::Vec2(360, 250) * 1.28f, true);  // then 60 points to the right
  ASSERT_EQ(recorder->moves.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(recorder->moves[i].x, 0.0f, 1e-3f) << "held, " << i;
  EXPECT_NEAR(recorder->moves[3].x, 60.0f * 750.0f / 390.0f, 1e-2f);
}

// Input recorded on one screen, played on a screen of another size and drawing ratio with
// the recorded screen set: the area takes the press and sees exactly the movements it saw
// on the recorded screen, bit for bit.
TEST_F(GamingInputTest, RecordedInputMovesTheSameOnEveryScreen) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const engine::Vec2 recorded(405, 720);
  const std::vector<engine::Vec2> drag = {
      {200.5f, 300.25f}, {231.7f, 301.0f}, {190.13f, 299.9f}, {404.9f, 310.0f}};
  pointer.SetScreenSize(recorded);
  for (const engine::Vec2 p : drag) Pointer(p, true);
  Pointer(drag.back(), false);
  const std::vector<engine::Vec2> expected = recorder->moves;
  ASSERT_EQ(expected.size(), drag.size());
  struct Screen {
    engine::Vec2 points;
    float ratio;
  };
  for (const Screen screen : {Screen{{390, 844}, 1.0f}, Screen{{390, 844}, 2.0f},
                              Screen{{844, 390}, 3.0f}, Screen{{1920, 1080}, 1.0f}}) {
    SCOPED_TRACE("screen " + std::to_string(screen.points.x) + " x " +
                 std::to_string(screen.points.y) + " at ratio " + std::to_string(screen.ratio));
    pointer.SetScreenSize(screen.points * screen.ratio);
    pointer.SetPixelRatio(screen.ratio);
    pointer.SetRecordedScreen(recorded);
    recorder->events.clear();
    recorder->moves.clear();
    for (const engine::Vec2 p : drag) {
      pointer.SetRecordedPointer(p, true);
      world.Tick(kFrame);
    }
    EXPECT_EQ(pointer.PlayAreaPosition(), drag.back() * (750.0f / recorded.x));
    pointer.SetRecordedPointer(drag.back(), false);
    world.Tick(kFrame);
    ASSERT_EQ(recorder->events.front(), "down");
    EXPECT_EQ(recorder->moves, expected);
    pointer.SetRecordedScreen(std::nullopt);
    pointer.SetPixelRatio(1.0f);
  }
}

TEST_F(GamingInputTest, LeavingTheAreaEndsThePressAndReleaseSendsUpAgain) {
  Pointer(kInside, true);
  Pointer(kAbove, true);  // dragged out: up, and no move in that frame
  Pointer(kAbove + engine::Vec2(40, 0), true);
  Pointer(kAbove, true);
  EXPECT_EQ(recorder->events, (Events{"down", "move 0 0", "up"}));
  EXPECT_FALSE(Area().PointMove());
  Pointer(kAbove, false);  // the release still reaches the area that took the press
  EXPECT_EQ(recorder->events, (Events{"down", "move 0 0", "up", "up"}));
  EXPECT_FALSE(Area().PointMove());
  EXPECT_FALSE(Area().LastMousePoint().has_value());
}

TEST_F(GamingInputTest, ComingBackWithoutANewPressDoesNotResumeTheDrag) {
  Pointer(kInside, true);
  Pointer(kAbove, true);
  Pointer(kInside, true);
  Pointer(kInside + engine::Vec2(10, 0), true);
  EXPECT_EQ(recorder->events, (Events{"down", "move 0 0", "up"}));
  Pointer(kInside, false);
  recorder->events.clear();
  // A new press starts again.
  Pointer(kInside, true);
  Pointer(kInside + engine::Vec2(-7, 3), true);
  EXPECT_EQ(recorder->events, (Events{"down", "move 0 0", "move -7 3"}));
}

TEST_F(GamingInputTest, AHudHiddenDuringAPressDoesNotResumeTheDragWhenShownAgain) {
  Pointer(kInside, true);
  hud->Hide();
  Pointer(kInside + engine::Vec2(5, 5), true);
  hud->Show();
  Pointer(kInside + engine::Vec2(9, 9), true);
  EXPECT_EQ(recorder->events, (Events{"down", "move 0 0"}));
  EXPECT_FALSE(Area().PointMove());
}

TEST_F(GamingInputTest, NoEventsOnceTheHudIsClosed) {
  Pointer(kInside, true);
  hud->Close();
  Pointer(kInside + engine::Vec2(5, 5), true);
  recorder->events.clear();
  Pointer(kInside + engine::Vec2(9, 9), true);
  Pointer(kInside, false);
  Pointer(kInside, true);
  EXPECT_TRUE(recorder->events.empty());
}

}  // namespace
}  // namespace ui_test
