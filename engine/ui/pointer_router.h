#pragma once
// Turns the primary pointer (PointerInput) into notifications of UI widgets (Selectable).

#include "engine/math/vec.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace engine {

class SceneObject;
class Selectable;

// The topmost raycast target under `position` (screen pixels): among the active UI objects
// whose rectangle holds the point and that carry a live Selectable or a live Image with
// raycastTarget, the one of the highest canvas sorting order, then the one drawn last
// (later siblings and children draw on top). Null when there is none.
SceneObject* RaycastUi(World& world, Vec2 position);

// The widget that takes the pointer for `target`: the first live Selectable on it or on an
// object above it, up to the object that carries its root canvas. Null when there is none.
Selectable* PointerHandlerFor(SceneObject* target);

// Routes the pointer once per step, at the start of the step (a world system's
// BeforeFrame, after the physics entries and after the step's timed input), before any
// component's before-first-frame and every-frame steps: a press is seen by the every-frame
// work of the same step, and a press and a release that fall in one step both reach the
// widget (a quick tap clicks). The world creates it on first use; a
// Selectable asks for it when it is created.
//
// For each queued change of the pressed state, in order, then for the current position:
// - a press goes to the handler of the topmost raycast target under it (Enter, Down); a
//   press over no widget, or over a blocking image, clears the selection and goes nowhere;
// - while pressed, the pressed widget gets Exit when the pointer leaves its rectangle and
//   Enter when it comes back (a touch area does not resume dragging on Enter);
// - a lift gives the pressed widget Up, then Click if the topmost handler under the
//   pointer is still that widget, then Exit if the pointer was inside it.
// A widget that stops being live (destroyed, switched off, object deactivated) while
// pressed is forgotten without further notifications. A failure inside a notification is
// logged with the widget's type and object, like a failure in a lifecycle step.
class UiPointerRouter final : public WorldSystem {
 public:
  explicit UiPointerRouter(World& world) : world_(world) {}

  SystemOrder Order() const override { return SystemOrder::PointerRouting; }
  void BeforeFrame(float dt) override;
  // One routing pass now (BeforeFrame runs one each frame).
  void Route();

  // The widget holding the current press, or null.
  Selectable* PressedWidget() const { return pressed_.Get(); }

 private:
  void Press(Vec2 position);
  void Release(Vec2 position);
  void Track(Vec2 position);
  // The pressed widget if it is still live; forgets it otherwise.
  Selectable* LivePressed();
  template <class F>
  void Notify(Selectable* widget, const char* moment, F&& call);

  World& world_;
  Ref<Selectable> pressed_;
  bool down_ = false;    // the pressed state as routed so far
  bool inside_ = false;  // the pointer is inside the pressed widget's rectangle
  Vec2 press_position_{0.0f};
};

}  // namespace engine
