// A quick click on the desktop or a quick tap on the web: the backend reports a press and a
// release between two frames (a few milliseconds apart), and the button under them is
// clicked. The host's frame step is the real one; only the backend is scripted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/host/host.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// A backend whose events come from the test, during the frame's event poll.
class ScriptedHost final : public Host {
 public:
  std::function<void(ScriptedHost&)> on_poll;

  void Press(Vec2 at, double seconds) {
    OnPointerMoved(at, seconds);
    OnPointerButton(true, seconds);
  }
  void Release(double seconds) { OnPointerButton(false, seconds); }
  void MoveTo(Vec2 at, double seconds) { OnPointerMoved(at, seconds); }
  // A screen of `points` drawn at `ratio` framebuffer pixels per point.
  void Resize(Vec2 points, float ratio) {
    SetFramebufferSize(static_cast<int>(points.x * ratio), static_cast<int>(points.y * ratio),
                       ratio);
  }
  bool Frame(double now) { return RunOneFrame(now); }

 protected:
  void PollEvents() override {
    if (on_poll) on_poll(*this);
    on_poll = nullptr;
  }
  void Present() override {}
  void RunLoop() override {}
};

// A world with one button in the middle of a 750 x 1334 screen, driven as the app's frame
// body drives it: the frame's pointer events go to the timed input, then the world ticks.
struct ClickScene {
  World world;
  int clicks = 0;
  Vec2 centre{375.0f, 667.0f};

  ClickScene() {
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* object = world.CreateObject("Retry", canvas);
    UiRect* rect = object->AddComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f, 0.5f);
    rect->sizeDelta = Vec2(300.0f, 120.0f);
    object->AddComponent<Button>()->AddClickListener([this] { ++clicks; });
  }

  Host::FrameBody Body(ScriptedHost& host) {
    return [this, &host](float dt) {
      QueuePointerEvents(world, host.PointerEvents(), host.PreviousFrameSeconds(), dt);
      world.Tick(dt);
      return true;
    };
  }
};

struct TapCase {
  const char* name;
  double frame;    // display frame time, seconds
  double down_at;  // after the start of the frame in which both happen
  double held;     // seconds between press and release
};

TEST(HostInput, APressAndReleaseBetweenTwoFramesClick) {
  for (const TapCase c : {TapCase{"5 ms tap at 60 Hz", 1.0 / 60.0, 0.004, 0.005},
                          TapCase{"1 ms click at 144 Hz", 1.0 / 144.0, 0.001, 0.001},
                          TapCase{"8 ms tap in a 1/5 s frame", 0.2, 0.150, 0.008}}) {
    SCOPED_TRACE(c.name);
    ClickScene scene;
    ScriptedHost host;
    host.Run(scene.Body(host));  // the scripted loop returns at once
    double now = 10.0;
    ASSERT_TRUE(host.Frame(now));
    const double frame_start = now;
    host.on_poll = [&](ScriptedHost& h) {
      h.Press(scene.centre, frame_start + c.down_at);
      h.Release(frame_start + c.down_at + c.held);
    };
    now += c.frame;
    ASSERT_TRUE(host.Frame(now));
    // What a per-frame look at the pointer would have seen: up at both frames.
    EXPECT_FALSE(host.PointerPressed());
    // The events apply at the steps they fall in: within two steps of 1/60 s.
    for (int i = 0; i < 4 && scene.clicks == 0; ++i) {
      now += c.frame;
      ASSERT_TRUE(host.Frame(now));
    }
    EXPECT_EQ(scene.clicks, 1);
  }
}

TEST(HostInput, EventsOfAFrameAreHandedOverOnceInOrder) {
  ScriptedHost host;
  host.Run([](float) { return true; });
  ASSERT_TRUE(host.Frame(1.0));
  host.on_poll = [](ScriptedHost& h) {
    h.Press(Vec2(10.0f, 20.0f), 1.002);
    h.Release(1.006);
    h.Press(Vec2(30.0f, 40.0f), 1.010);
  };
  ASSERT_TRUE(host.Frame(1.0 + 1.0 / 60.0));
  ASSERT_EQ(host.PointerEvents().size(), 5u);  // move, down, up, move, down
  EXPECT_EQ(host.PointerEvents()[1].kind, PointerEvent::Kind::Down);
  EXPECT_EQ(host.PointerEvents()[2].kind, PointerEvent::Kind::Up);
  EXPECT_EQ(host.PointerEvents()[4].position, Vec2(30.0f, 40.0f));
  EXPECT_DOUBLE_EQ(host.PreviousFrameSeconds(), 1.0);
  ASSERT_TRUE(host.Frame(1.0 + 2.0 / 60.0));
  EXPECT_TRUE(host.PointerEvents().empty());
}

// The frame body of the app's window host, as far as the pointer goes: the frame's screen
// size and drawing ratio, then its events, then the steps.
Host::FrameBody PointerBody(World& world, ScriptedHost& host) {
  return [&world, &host](float dt) {
    PointerInput& pointer = PointerInput::Of(world);
    pointer.SetScreenSize(host.ScreenSize());
    pointer.SetPixelRatio(host.PixelRatio());
    QueuePointerEvents(world, host.PointerEvents(), host.PreviousFrameSeconds(), dt);
    world.Tick(dt);
    return true;
  };
}

struct RatioCase {
  const char* name;
  std::vector<float> ratios;  // in force while the finger is held, one after the other
};

// A finger held at one place while the drawing ratio changes, then dragged 60 points right:
// the pointer in the play area's reference pixels stays put while held, moves by the same
// amount as at a ratio that never changes, and the UI's pixels always match the screen's.
TEST(HostInput, ADragMeasuresTheSameThroughAChangeOfTheDrawingRatio) {
  const Vec2 screen(390.0f, 844.0f);
  const float expected_drag = 60.0f * PointerInput::kPlayAreaReferenceWidth / screen.x;
  // The framebuffer has whole pixels (390 points at 1.28 are 499 pixels, not 499.2): within
  // a pixel's share of the reference width.
  const float tolerance = PointerInput::kPlayAreaReferenceWidth / (screen.x * 1.28f);
  for (const RatioCase& c :
       {RatioCase{"ratio 1 throughout", {1.0f}},
        RatioCase{"2 lowered to 1.6 and 1.28", {2.0f, 1.6f, 1.28f}},
        RatioCase{"ratio 2 throughout", {2.0f}}, RatioCase{"1 raised to 2", {1.0f, 2.0f}}}) {
    SCOPED_TRACE(c.name);
    World world;
    ScriptedHost host;
    host.Resize(screen, c.ratios.front());
    host.Run(PointerBody(world, host));
    double now = 1.0;
    const Vec2 finger(300.0f, 250.0f);  // points
    host.on_poll = [&](ScriptedHost& h) { h.Press(finger, now); };
    ASSERT_TRUE(host.Frame(now += 1.0 / 60.0));
    ASSERT_TRUE(host.Frame(now += 1.0 / 60.0));
    const PointerInput& pointer = PointerInput::Of(world);
    ASSERT_TRUE(pointer.Pressed());
    const Vec2 pressed_at = pointer.PlayAreaPosition();
    for (const float ratio : c.ratios) {
      host.Resize(screen, ratio);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.Frame(now += 1.0 / 60.0));
      EXPECT_NEAR(pointer.PlayAreaPosition().x, pressed_at.x, tolerance) << "held at " << ratio;
      EXPECT_NEAR(pointer.Position().x, finger.x * ratio, 1e-3f) << "pixels at ratio " << ratio;
    }
    for (int step = 1; step <= 6; ++step) {
      host.on_poll = [&, step](ScriptedHost& h) {
        h.MoveTo(finger + Vec2(10.0f * static_cast<float>(step), 0.0f), now);
      };
      ASSERT_TRUE(host.Frame(now += 1.0 / 60.0));
    }
    ASSERT_TRUE(host.Frame(now += 1.0 / 60.0));
    EXPECT_NEAR(pointer.PlayAreaPosition().x - pressed_at.x, expected_drag, tolerance);
  }
}

}  // namespace
}  // namespace engine
