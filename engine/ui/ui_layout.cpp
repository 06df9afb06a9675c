#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

UiScreenRect ScreenRectangle(World& world) {
  const Vec2 size = PointerInput::Of(world).ScreenSize();
  return UiScreenRect{0.0f, 0.0f, size.x, size.y};
}

// A mirrored (negative) scale flips the rectangle; keep it a rectangle with a positive size.
UiScreenRect Normalised(Vec2 min, Vec2 size) {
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

struct Walk {
  const std::function<void(const UiNode&)>& visit;
  float scale = 1.0f;
  UiScreenRect screen;
  int32_t next_draw_order = 0;

  void Visit(SceneObject& object, const UiScreenRect* parent_rect, int32_t inherited_order) {
    if (!object.ActiveInHierarchy()) return;
    const Canvas* canvas = object.GetComponent<Canvas>();
    if (canvas != nullptr && !canvas->IsLive()) return;
    if (parent_rect == nullptr && canvas == nullptr) {
      VisitChildren(object, nullptr, 0);  // not UI yet: look for canvases further down
      return;
    }
    UiNode node;
    node.object = &object;
    node.scale = scale;
    if (parent_rect == nullptr) {
      node.rect = screen;  // a root canvas covers the screen
      node.sortingOrder = canvas->sortingOrder;
    } else {
      node.rect = LayoutInParent(object, *parent_rect, scale);
      node.sortingOrder =
          canvas != nullptr && canvas->overrideSorting ? canvas->sortingOrder : inherited_order;
    }
    node.drawOrder = next_draw_order++;
    visit(node);
    VisitChildren(object, &node.rect, node.sortingOrder);
  }

  void VisitChildren(SceneObject& object, const UiScreenRect* rect, int32_t order) {
    for (size_t i = 0; i < object.ChildCount(); ++i) Visit(*object.Child(i), rect, order);
  }
};

}  // namespace

float UiScale(World& world) {
  const UiScreenRect screen = ScreenRectangle(world);
  return std::min(screen.width / kReferenceCanvasWidth, screen.height / kFittedCanvasHeight);
}

void ForEachUiNode(World& world, const std::function<void(const UiNode&)>& visit) {
  Walk walk{visit, UiScale(world), ScreenRectangle(world), 0};
  for (SceneObject* root : world.Roots()) walk.Visit(*root, nullptr, 0);
}

UiScreenRect LayoutInParent(const SceneObject& object, const UiScreenRect& parent, float scale) {
  // Without a UiRect the object fills its parent.
  Vec2 anchor_min(0.0f), anchor_max(1.0f), pivot(0.5f), anchored(0.0f), size_delta(0.0f);
  if (const UiRect* rect = object.GetComponent<UiRect>()) {
    anchor_min = rect->anchorMin;
    anchor_max = rect->anchorMax;
    pivot = rect->pivot;
    anchored = rect->anchoredPosition;
    size_delta = rect->sizeDelta;
  }
  const Vec2 parent_min = parent.Min();
  const Vec2 parent_size(parent.width, parent.height);
  const Vec2 span_min = parent_min + parent_size * anchor_min;
  const Vec2 span = parent_min + parent_size * anchor_max - span_min;
  const Vec3 local = object.LocalPosition();
  const Vec3 local_scale = object.LocalScale();
  const Vec2 size = (span + size_delta * scale) * Vec2(local_scale.x, local_scale.y);
  const Vec2 pivot_point = span_min + span * pivot + (anchored + Vec2(local.x, local.y)) * scale;
  return Normalised(pivot_point - size * pivot, size);
}

Canvas* RootCanvasOf(const SceneObject& object) {
  Canvas* topmost = nullptr;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (Canvas* canvas = o->GetComponent<Canvas>()) topmost = canvas;
  }
  return topmost;
}

std::optional<UiScreenRect> ScreenRectOf(const SceneObject& object) {
  Canvas* root_canvas = RootCanvasOf(object);
  if (root_canvas == nullptr) return std::nullopt;
  // The chain from below the root canvas down to the object.
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o != &root_canvas->Owner(); o = o->Parent()) {
    chain.push_back(o);
  }
  World& world = object.GetWorld();
  const float scale = UiScale(world);
  UiScreenRect rect = ScreenRectangle(world);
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
    if (!found && node.object->Name() == name) found = node.rect.Centre();
  });
  return found;
}

}  // namespace engine
