/*
 * Finds the UI object under a point and carries one press at a time from touch to lift. Route
 * drains the queued transitions into Press and Release, then lets Track compare the current
 * position with the pressed widget's rectangle. The three share pressed_, down_ and inside_, and
 * each notification goes out through Notify. Since a notification may end the widget's life, the
 * pressed widget is resolved again through LivePressed before each further one.
 */
#include "engine/ui/pointer_router.h"

#include <exception>
#include <optional>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

// A live Selectable is hit even without an Image, while a live Image with raycastTarget is hit
// even without a widget, which is how a plain panel blocks what lies under it.
bool IsRaycastTarget(const UiTree& tree, const UiTree::Entry& entry) {
  for (const Selectable* s : tree.Selectables(entry)) {
    if (s->IsLive()) return true;
  }
  for (const Image* image : tree.Images(entry)) {
    if (image->raycastTarget && image->IsLive()) return true;
  }
  return false;
}

}  // namespace

SceneObject* RaycastUi(World& world, Vec2 position) {
  std::vector<PlacedUiNode> nodes;
  LayOutUi(world, nodes);
  UiTree& tree = UiTree::Of(world);
  // placed.entry indexes this list, so the layout and this call must see the same structure;
  // nothing between them changes it.
  const std::vector<UiTree::Entry>& entries = tree.Entries(world);
  SceneObject* best = nullptr;
  // Read only once best is set, so a first hit with a negative order is not beaten by this 0.
  int32_t best_order = 0;
  for (const PlacedUiNode& placed : nodes) {
    const UiNode& node = placed.node;
    if (!node.rect.Contains(position) || !IsRaycastTarget(tree, entries[placed.entry])) continue;
    // Nodes come in drawing order: among equal sorting orders the later one is on top.
    if (best == nullptr || node.sortingOrder >= best_order) {
      best = node.object;
      best_order = node.sortingOrder;
    }
  }
  return best;
}

Selectable* PointerHandlerFor(SceneObject* target) {
  if (target == nullptr) return nullptr;
  const Canvas* root_canvas = RootCanvasOf(*target);
  // With no canvas above the target, top is null and the walk below runs up to the scene root.
  const SceneObject* top = root_canvas != nullptr ? &root_canvas->Owner() : nullptr;
  for (SceneObject* o = target; o != nullptr; o = o->Parent()) {
    for (Component* c : o->Components()) {
      // The list check comes before the cast: membership in Selectable's list is what makes the
      // static_cast valid for derived widgets too.
      if (c->IsAlive() && c->InList(Selectable::List()) && c->IsLive()) {
        return static_cast<Selectable*>(c);
      }
    }
    // Tested after the object's components, so a Selectable on the root canvas object itself still
    // counts.
    if (o == top) break;
  }
  return nullptr;
}

void UiPointerRouter::BeforeFrame(float /*dt*/) {
  Route();
}

void UiPointerRouter::Route() {
  PointerInput& input = PointerInput::Of(world_);
  for (const PointerTransition& t : input.TakeTransitions()) {
    // Transitions that repeat the routed state are dropped: press, press, release gives one Press
    // and one Release.
    if (t.pressed && !down_) {
      Press(t.position);
    } else if (!t.pressed && down_) {
      Release(t.position);
    }
  }
  // After a press and lift within one step down_ is false again, so no tracking follows.
  if (down_) Track(input.Position());
}

// Once the widget is found not live, the press is forgotten for good: switching it back on before
// the lift does not bring it back. down_ stays as it is, so the lift is still matched to its
// press.
Selectable* UiPointerRouter::LivePressed() {
  Selectable* widget = pressed_.Get();
  if (widget != nullptr && widget->IsLive()) return widget;
  pressed_.Reset();
  inside_ = false;
  return nullptr;
}

// An exception from a widget is reported and stops here, so the rest of the sequence still runs
// and Release reaches its final resets.
template <class F>
void UiPointerRouter::Notify(Selectable* widget, const char* moment, F&& call) {
  try {
    call(*widget);
  } catch (const std::exception& e) {
    world_.ReportFailure(widget, moment, e.what());
  } catch (...) {
    world_.ReportFailure(widget, moment, "unknown failure");
  }
}

void UiPointerRouter::Press(Vec2 position) {
  down_ = true;
  press_position_ = position;
  inside_ = false;
  Selectable* handler = PointerHandlerFor(RaycastUi(world_, position));
  pressed_ = handler;
  if (handler == nullptr) {
    Selectable::ClearSelection(world_);
    return;
  }
  const PointerEventData data{position, press_position_};
  // Set before the notification, so that Track at the end of the same Route does not send a second
  // enter.
  inside_ = true;
  Notify(handler, "pointer enter", [&](Selectable& w) { w.OnPointerEnter(data); });
  // Each notification may destroy or deactivate the widget: look it up again.
  if (Selectable* w = LivePressed()) {
    Notify(w, "pointer press", [&](Selectable& s) { s.OnPointerDown(data); });
  }
}

void UiPointerRouter::Track(Vec2 position) {
  Selectable* widget = LivePressed();
  if (widget == nullptr) return;
  const std::optional<UiScreenRect> rect = ScreenRectOf(widget->Owner());
  // A widget that no longer has a canvas above it has no rectangle and counts as left.
  const bool inside = rect.has_value() && rect->Contains(position);
  if (inside == inside_) return;
  inside_ = inside;
  const PointerEventData data{position, press_position_};
  if (inside) {
    Notify(widget, "pointer enter", [&](Selectable& w) { w.OnPointerEnter(data); });
  } else {
    Notify(widget, "pointer exit", [&](Selectable& w) { w.OnPointerExit(data); });
  }
}

void UiPointerRouter::Release(Vec2 position) {
  Track(position);  // a move out of the widget just before the lift is an exit first
  down_ = false;
  const PointerEventData data{position, press_position_};
  if (Selectable* w = LivePressed()) {
    Notify(w, "pointer release", [&](Selectable& s) { s.OnPointerUp(data); });
  }
  if (Selectable* w = LivePressed()) {
    // Both tests are needed. A child sticking out of the widget's rectangle still leads to the
    // widget, but inside_ is false there; and another object drawn over the widget takes the hit
    // although inside_ is true.
    if (inside_ && PointerHandlerFor(RaycastUi(world_, position)) == w) {
      Notify(w, "pointer click", [&](Selectable& s) { s.OnPointerClick(data); });
    }
  }
  if (Selectable* w = LivePressed()) {
    if (inside_) {
      inside_ = false;
      Notify(w, "pointer exit", [&](Selectable& s) { s.OnPointerExit(data); });
    }
  }
  pressed_.Reset();
  inside_ = false;
}

}  // namespace engine
