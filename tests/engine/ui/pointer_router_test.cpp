// Pointer routing: which widget takes a press (topmost by canvas sorting order, then by
// drawing order), and what the pressed widget is told while the pointer moves and lifts.
#include "engine/ui/pointer_router.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/platform/log.h"
#include "engine/ui/button.h"
#include "ui_test_scene.h"

namespace engine::ui_test {
namespace {

using Journal = std::vector<std::string>;

const Vec2 kCentre(375, 667);

class PointerRouting : public ::testing::Test {
 protected:
  UiScene scene;
};

TEST_F(PointerRouting, HigherSortingOrderWinsOverLaterDrawing) {
  // A drawn first, but in a nested canvas with its own higher order; B drawn later.
  SceneObject* overlay =
      scene.AddRect("Overlay", scene.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  Canvas* nested = overlay->AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 5;
  scene.AddWidget("A", overlay, Vec2(0), Vec2(200));
  scene.AddWidget("B", scene.canvas, Vec2(0), Vec2(200));
  EXPECT_EQ(RaycastUi(scene.world, kCentre)->Name(), "A");
  // Without its own order the nested canvas inherits 0: the later B is on top.
  nested->overrideSorting = false;
  EXPECT_EQ(RaycastUi(scene.world, kCentre)->Name(), "B");
  // A separate root canvas draws at its own order too.
  SceneObject* popup = scene.AddCanvasRoot("Popup", -1);
  scene.AddWidget("C", popup, Vec2(0), Vec2(200));
  EXPECT_EQ(RaycastUi(scene.world, kCentre)->Name(), "B");
  popup->GetComponent<Canvas>()->sortingOrder = 1;
  EXPECT_EQ(RaycastUi(scene.world, kCentre)->Name(), "C");
}

TEST_F(PointerRouting, LaterSiblingsAndChildrenAreOnTop) {
  RecordingWidget* parent = scene.AddWidget("Parent", scene.canvas, Vec2(0), Vec2(400));
  scene.AddWidget("Child", &parent->Owner(), Vec2(0), Vec2(100));
  scene.AddWidget("Sibling", scene.canvas, Vec2(150, 0), Vec2(100));
  EXPECT_EQ(RaycastUi(scene.world, kCentre)->Name(), "Child");
  EXPECT_EQ(RaycastUi(scene.world, kCentre + Vec2(150, 0))->Name(), "Sibling");
  EXPECT_EQ(RaycastUi(scene.world, kCentre + Vec2(-150, 0))->Name(), "Parent");
  EXPECT_EQ(RaycastUi(scene.world, Vec2(5, 5)), nullptr);
}

TEST_F(PointerRouting, ImagesBlockUnlessTheyAreNoRaycastTarget) {
  scene.AddWidget("Button", scene.canvas, Vec2(0), Vec2(200));
  SceneObject* veil =
      scene.AddRect("Veil", scene.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  Image* image = veil->AddComponent<Image>();
  scene.Press(kCentre);
  scene.Release(kCentre);
  EXPECT_TRUE(scene.journal.empty());
  image->raycastTarget = false;
  scene.Press(kCentre);
  EXPECT_EQ(scene.journal, (Journal{"Button enter", "Button down"}));
}

TEST_F(PointerRouting, APressOnAPictureGoesToTheWidgetAboveIt) {
  SceneObject* button_object = scene.AddRect(
      "Play", scene.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}});
  Button* button = button_object->AddComponent<Button>();
  int clicks = 0;
  button->AddClickListener([&clicks] { ++clicks; });
  SceneObject* icon = scene.AddRect("Icon", button_object, {});
  icon->AddComponent<Image>();
  EXPECT_EQ(PointerHandlerFor(RaycastUi(scene.world, kCentre)), button);
  scene.Press(kCentre);
  EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Pressed);
  scene.Release(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Selected);
  // Not interactable: pressed, but neither pressed-looking nor clicked.
  button->interactable = false;
  scene.Press(kCentre);
  scene.Release(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Disabled);
}

TEST_F(PointerRouting, TheClickObserverHearsEveryClickAfterItsListeners) {
  SceneObject* object = scene.AddRect(
      "Close", scene.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}});
  Button* button = object->AddComponent<Button>();
  std::vector<std::string> order;
  // The listener takes the button away at once; the observer still runs, after it.
  button->AddClickListener([&] {
    order.push_back("listener");
    scene.world.DestroyNow(object);
  });
  Button::SetClickObserver(scene.world, [&order] { order.push_back("observer"); });
  scene.Press(kCentre);
  scene.Release(kCentre);
  EXPECT_EQ(order, (std::vector<std::string>{"listener", "observer"}));
  // Removed: a click of another button is not observed.
  Button::SetClickObserver(scene.world, nullptr);
  SceneObject* other = scene.AddRect("Other", scene.canvas, {});
  other->AddComponent<Button>()->Click();
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(PointerRouting, OnlyLiveWidgetsTakePart) {
  scene.AddWidget("Below", scene.canvas, Vec2(0), Vec2(200));
  RecordingWidget* off = scene.AddWidget("Off", scene.canvas, Vec2(0), Vec2(200));
  RecordingWidget* hidden = scene.AddWidget("Hidden", scene.canvas, Vec2(0), Vec2(200));
  off->SetEnabled(false);
  hidden->Owner().SetActive(false);
  scene.Press(kCentre);
  EXPECT_EQ(scene.journal, (Journal{"Below enter", "Below down"}));
}

TEST_F(PointerRouting, PressedWidgetIsToldOfExitReentryAndRelease) {
  scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  scene.Press(kCentre);
  scene.Move(kCentre + Vec2(50, 0));   // still inside
  scene.Move(kCentre + Vec2(150, 0));  // out
  scene.Move(kCentre + Vec2(160, 0));  // still out: nothing new
  scene.Move(kCentre);                 // back in
  scene.Release(kCentre);              // up, click over itself, and the lift ends the hover
  EXPECT_EQ(scene.journal,
            (Journal{"W enter", "W down", "W exit", "W enter", "W up", "W click", "W exit"}));
}

TEST_F(PointerRouting, ReleaseOutsideGivesNoClick) {
  scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  scene.AddWidget("Other", scene.canvas, Vec2(250, 0), Vec2(100));
  scene.Press(kCentre);
  scene.Release(kCentre + Vec2(250, 0));  // moved out and lifted over another widget
  EXPECT_EQ(scene.journal, (Journal{"W enter", "W down", "W exit", "W up"}));
}

TEST_F(PointerRouting, PressAndReleaseBetweenTwoFramesStillClick) {
  scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  PointerInput& input = PointerInput::Of(scene.world);
  input.SetPointer(kCentre, true);
  input.SetPointer(kCentre, false);
  scene.world.Tick(1.0f / 60.0f);
  EXPECT_EQ(scene.journal, (Journal{"W enter", "W down", "W up", "W click", "W exit"}));
}

TEST_F(PointerRouting, AQuickTapWithinOneDisplayFrameClicksAtEveryRate) {
  // A host saw a press and a release 5 ms apart inside one display frame, in frames of
  // each length; both reach the widget at their steps, and the tap is a click.
  for (const float display_dt : {1.0f / 240.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.2f}) {
    SCOPED_TRACE("display frame " + std::to_string(display_dt));
    UiScene tap_scene;
    tap_scene.AddWidget("W", tap_scene.canvas, Vec2(0), Vec2(200));
    const double frame_start = 100.0;  // the host's clock
    const std::vector<PointerEvent> events{
        {PointerEvent::Kind::Move, kCentre, frame_start + 0.001},
        {PointerEvent::Kind::Down, kCentre, frame_start + 0.002},
        {PointerEvent::Kind::Up, kCentre, frame_start + 0.002 + 0.005}};
    QueuePointerEvents(tap_scene.world, events, frame_start, display_dt);
    // Each event applies at the first step starting at or after it: within two steps.
    while (tap_scene.world.FrameCount() < 2) tap_scene.world.Tick(display_dt);
    EXPECT_EQ(tap_scene.journal, (Journal{"W enter", "W down", "W up", "W click", "W exit"}));
    EXPECT_EQ(tap_scene.world.QueuedInputCount(), 0u);
  }
}

TEST_F(PointerRouting, HostEventsKeepTheirPlaceInTheFrame) {
  // A press early in a 1/5 s display frame, a release late in it: the press is held for
  // the steps in between (the widget is pressed at the every-frame work of those steps).
  scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  QueuePointerEvents(
      scene.world,
      {{PointerEvent::Kind::Down, kCentre, 10.0}, {PointerEvent::Kind::Up, kCentre, 10.1}}, 10.0,
      0.2f);
  scene.world.Tick(0.2f);
  EXPECT_EQ(scene.journal, (Journal{"W enter", "W down", "W up", "W click", "W exit"}));
  EXPECT_FALSE(PointerInput::Of(scene.world).Pressed());
}

class Watcher final : public Component {
  MS_COMPONENT(Watcher)
  Ref<Selectable> widget;
  bool saw_down = false;

 protected:
  void OnUpdate() override { saw_down = widget->IsPointerDown(); }
};

TEST_F(PointerRouting, PressIsSeenByTheEveryFrameWorkOfTheSameFrame) {
  RecordingWidget* w = scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  Watcher* watcher = scene.world.CreateObject("Watcher")->AddComponent<Watcher>();
  watcher->widget = w;
  scene.world.Tick(1.0f / 60.0f);
  scene.Press(kCentre);
  EXPECT_TRUE(watcher->saw_down);
}

TEST_F(PointerRouting, AWidgetThatGoesAwayWhilePressedIsForgotten) {
  RecordingWidget* w = scene.AddWidget("W", scene.canvas, Vec2(0), Vec2(200));
  scene.Press(kCentre);
  w->Owner().SetActive(false);
  scene.Move(kCentre + Vec2(300, 0));
  scene.Release(kCentre + Vec2(300, 0));
  EXPECT_EQ(scene.journal, (Journal{"W enter", "W down"}));
  EXPECT_EQ(scene.world.System<UiPointerRouter>().PressedWidget(), nullptr);
}

TEST_F(PointerRouting, AFailingHandlerIsLoggedAndRoutingGoesOn) {
  SceneObject* o = scene.AddRect("Broken", scene.canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
  Button* button = o->AddComponent<Button>();
  button->AddClickListener([] { throw std::runtime_error("listener broke"); });
  ScopedLogCapture log;
  scene.Press(kCentre);
  scene.Release(kCentre);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Button on \"Broken\""), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("listener broke"), std::string::npos);
  EXPECT_EQ(scene.world.System<UiPointerRouter>().PressedWidget(), nullptr);
}

}  // namespace
}  // namespace engine::ui_test
