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

TEST_F(GamingInputTest, DragsAreScreenPixelsWhateverTheScreenSize) {
  for (const engine::Vec2 screen :
       {engine::Vec2(750, 1334), engine::Vec2(1500, 2668), engine::Vec2(375, 667)}) {
    engine::PointerInput::Of(world).SetScreenSize(screen);
    recorder->events.clear();
    const engine::Vec2 start(screen.x * 0.5f, screen.y * 0.3f);
    Pointer(start, true);
    Pointer(start + engine::Vec2(30, 10), true);
    Pointer(start + engine::Vec2(25, 10), true);
    EXPECT_EQ(recorder->events, (Events{"down", "move 0 0", "move 30 10", "move -5 0"}))
        << "screen " << screen.x << " x " << screen.y;
    Pointer(start + engine::Vec2(25, 10), false);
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
