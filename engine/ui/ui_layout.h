#pragma once
// Where UI objects are on the screen: the walk over every UI branch in drawing order, and
// the screen rectangle of one object.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/math/vec.h"
#include "engine/ui/ui_types.h"

namespace engine {

class World;
class SceneObject;
class Canvas;
class UiRect;

// Pixels per reference-canvas unit: the screen width divided by 750, or the height divided
// by 1000 when that is smaller (landscape and squat windows), so that what a screen lays out
// within 750 x 1000 reference units around its centre fits every aspect from 9:21 to 21:9.
float UiScale(World& world);

// One UI object as the drawing-order walk meets it.
struct UiNode {
  SceneObject* object = nullptr;
  UiScreenRect rect;         // screen pixels
  int32_t sortingOrder = 0;  // of the canvas it draws in (Canvas)
  int32_t drawOrder = 0;     // 0, 1, 2… in depth-first child order over all UI branches
  float scale = 1.0f;        // UiScale at the time of the walk
};

// Visits every UI object that is active in the hierarchy, in depth-first child order
// (scene roots in order, each object before its children): the drawing order, later nodes
// over earlier ones within one sorting order. A UI branch starts at the topmost object
// carrying a Canvas; a branch below a switched-off canvas, and anything not under a
// canvas, is skipped. The visitor must not add, remove or re-parent objects.
void ForEachUiNode(World& world, const std::function<void(const UiNode&)>& visit);

// The same walk into a list (reused, so a frame's layout allocates nothing once it has its
// size), each node with the index of its entry in the world's UiTree.
struct PlacedUiNode {
  UiNode node;
  uint32_t entry = 0;
};
void LayOutUi(World& world, std::vector<PlacedUiNode>& out);

// The rectangle of `object` inside its parent's rectangle (see UiRect).
UiScreenRect LayoutInParent(const SceneObject& object, const UiScreenRect& parent, float scale);
// The same with the object's UiRect given (null: the object fills its parent).
UiScreenRect LayoutInParent(const SceneObject& object, const UiRect* rect,
                            const UiScreenRect& parent, float scale);

// The object's screen rectangle, whatever its active state, or nothing when it is not
// below a canvas. A root canvas covers the whole screen.
std::optional<UiScreenRect> ScreenRectOf(const SceneObject& object);
std::optional<Vec2> ScreenCentreOf(const SceneObject& object);

// The topmost canvas above or on `object` (the one that makes it UI), or null.
Canvas* RootCanvasOf(const SceneObject& object);

}  // namespace engine
