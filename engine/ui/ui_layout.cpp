/*
 * Computes screen rectangles by resolving each object inside its parent's rectangle, starting from
 * a root canvas that covers the screen. LayOutUi does this for the whole flattened UiTree in one
 * pass, while ScreenRectOf does it for one object by following its parents. Both go through
 * LayoutInParent with the same scale, so they agree on where an object is.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

UiScreenRect ScreenRectangle(World& world) {
  const Vec2 size = PointerInput::Of(world).ScreenSize();
  return UiScreenRect{0.0f, 0.0f, size.x, size.y};
}

// A mirrored (negative) scale flips the rectangle; keep it a rectangle with a positive size.
UiScreenRect Normalised(Vec2 min, Vec2 size) {
  // A minimum of 100 with a size of -40 becomes a minimum of 60 with a size of 40.
  if (size.x < 0.0f) {
    min.x += size.x;
    size.x = -size.x;
  }
  if (size.y < 0.0f) {
    min.y += size.y;
    size.y = -size.y;
  }
  return UiScreenRect{min.x, min.y, size.x, size.y};
}

// Per entry of the UiTree, during one layout: the rectangle and the sorting order.
struct LayoutScratch {
  std::vector<UiScreenRect> rects;
  std::vector<int32_t> orders;
};

}  // namespace

float UiScale(World& world) {
  const UiScreenRect screen = ScreenRectangle(world);
  // A 1500 x 3000 screen gives min(2, 3) = 2; a 1920 x 1080 one gives min(2.56, 1.08) = 1.08.
  return std::min(screen.width / kReferenceCanvasWidth, screen.height / kFittedCanvasHeight);
}

void LayOutUi(World& world, std::vector<PlacedUiNode>& out) {
  out.clear();
  const std::vector<UiTree::Entry>& entries = UiTree::Of(world).Entries(world);
  LayoutScratch& scratch = world.State<LayoutScratch>();
  // Indexed like entries. Slots of skipped entries keep old values, which are not read because
  // their descendants are skipped with them.
  scratch.rects.resize(entries.size());
  scratch.orders.resize(entries.size());
  const float scale = UiScale(world);
  const UiScreenRect screen = ScreenRectangle(world);
  int32_t next_draw_order = 0;
  // The step is taken in the body: one entry ahead after placing a node, or past the whole branch
  // when it is hidden.
  for (uint32_t i = 0; i < entries.size();) {
    const UiTree::Entry& e = entries[i];
    // An inactive object or a switched-off canvas hides its whole branch.
    if (!e.object->ActiveInHierarchy() || (e.canvas != nullptr && !e.canvas->IsLive())) {
      i = e.end;
      continue;
    }
    PlacedUiNode placed;
    placed.entry = i;
    UiNode& node = placed.node;
    node.object = e.object;
    node.scale = scale;
    // The tree gives parent -1 just to branch roots, and those carry a canvas, so e.canvas is used
    // here without a null check.
    if (e.parent < 0) {
      node.rect = screen;  // a root canvas covers the screen
      node.sortingOrder = e.canvas->sortingOrder;
    } else {
      const auto parent = static_cast<size_t>(e.parent);
      node.rect = LayoutInParent(*e.object, e.rect, scratch.rects[parent], scale);
      // A nested canvas without overrideSorting draws in the order inherited from its parent.
      node.sortingOrder = e.canvas != nullptr && e.canvas->overrideSorting ? e.canvas->sortingOrder
                                                                           : scratch.orders[parent];
    }
    node.drawOrder = next_draw_order++;
    // Entries list parents before children, so these are filled in by the time a child reads them.
    scratch.rects[i] = node.rect;
    scratch.orders[i] = node.sortingOrder;
    out.push_back(placed);
    ++i;
  }
}

void ForEachUiNode(World& world, const std::function<void(const UiNode&)>& visit) {
  // A list of its own: the visitor may lay out the UI again.
  std::vector<PlacedUiNode> nodes;
  LayOutUi(world, nodes);
  for (const PlacedUiNode& placed : nodes) visit(placed.node);
}

UiScreenRect LayoutInParent(const SceneObject& object, const UiScreenRect& parent, float scale) {
  return LayoutInParent(object, object.GetListed<UiRect>(), parent, scale);
}

UiScreenRect LayoutInParent(const SceneObject& object, const UiRect* rect,
                            const UiScreenRect& parent, float scale) {
  // Without a UiRect the object fills its parent.
  Vec2 anchor_min(0.0f), anchor_max(1.0f), pivot(0.5f), anchored(0.0f), size_delta(0.0f);
  if (rect != nullptr) {
    anchor_min = rect->anchorMin;
    anchor_max = rect->anchorMax;
    pivot = rect->pivot;
    anchored = rect->anchoredPosition;
    size_delta = rect->sizeDelta;
  }
  const Vec2 parent_min = parent.Min();
  const Vec2 parent_size(parent.width, parent.height);
  // Example on one axis at scale 1: in a parent 750 wide, anchors at 0.5, pivot 0.5,
  // anchoredPosition 100 and sizeDelta 200 give a span of 0 at 375, a size of 200 and a pivot
  // point at 475, so the element covers 375 to 575. With anchors 0 and 1, no offset and sizeDelta
  // -40 it is 710 wide and starts at 20.
  const Vec2 span_min = parent_min + parent_size * anchor_min;
  const Vec2 span = parent_min + parent_size * anchor_max - span_min;
  const Vec3 local = object.LocalPosition();
  const Vec3 local_scale = object.LocalScale();
  // The local scale enters the size but not the pivot point, which keeps the pivot in place.
  // Children see the scaled rectangle as their parent, but their own sizeDelta is not multiplied
  // by this scale.
  const Vec2 size = (span + size_delta * scale) * Vec2(local_scale.x, local_scale.y);
  const Vec2 pivot_point = span_min + span * pivot + (anchored + Vec2(local.x, local.y)) * scale;
  return Normalised(pivot_point - size * pivot, size);
}

// Goes on past the first canvas found up to the scene root, since a nested canvas does not start a
// branch. Switched-off canvases count as well.
Canvas* RootCanvasOf(const SceneObject& object) {
  Canvas* topmost = nullptr;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (Canvas* canvas = o->GetListed<Canvas>()) topmost = canvas;
  }
  return topmost;
}

std::optional<UiScreenRect> ScreenRectOf(const SceneObject& object) {
  Canvas* root_canvas = RootCanvasOf(object);
  if (root_canvas == nullptr) return std::nullopt;
  // The chain from below the root canvas down to the object.
  std::vector<const SceneObject*> chain;
  // Leaves out the root canvas object, whose own UiRect and scale are not applied. For that object
  // itself the chain is empty and the result is the screen.
  for (const SceneObject* o = &object; o != &root_canvas->Owner(); o = o->Parent()) {
    chain.push_back(o);
  }
  World& world = object.GetWorld();
  const float scale = UiScale(world);
  UiScreenRect rect = ScreenRectangle(world);
  // The chain was collected upwards, so it is read in reverse to have each parent's rectangle
  // ready first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = LayoutInParent(**it, rect, scale);
  return rect;
}

std::optional<Vec2> ScreenCentreOf(const SceneObject& object) {
  const std::optional<UiScreenRect> rect = ScreenRectOf(object);
  if (!rect) return std::nullopt;
  return rect->Centre();
}

std::optional<Vec2> ScreenCentreOf(World& world, std::string_view name) {
  std::optional<Vec2> found;
  ForEachUiNode(world, [&](const UiNode& node) {
    // With several objects of this name the first in drawing order wins; inactive ones are not
    // visited and so not found.
    if (!found && node.object->Name() == name) found = node.rect.Centre();
  });
  return found;
}

}  // namespace engine
