#pragma once
#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace engine {

// The rectangle of a UI element relative to its parent's rectangle, in reference-canvas
// units (the canvas is 750 wide; multiply by screen width / 750 for pixels):
// - anchorMin / anchorMax: fractions (0..1) of the parent's rectangle; equal anchors pin
//   a point, different ones stretch with the parent.
// - sizeDelta: the size added to the span between the anchors (the size itself when the
//   anchors coincide).
// - pivot: the point of the element (fractions of its own size) that anchoredPosition
//   places, relative to the pivot-weighted point between the anchors; scaling turns about it.
// The object's own local position (x, y) adds to anchoredPosition and its local scale
// (x, y) scales the rectangle about the pivot, so code and tweens that move or scale a UI
// object move or scale what is drawn. Rotation is not applied to UI rectangles.
// An object under a canvas without a UiRect fills its parent's rectangle.
class UiRect final : public Component {
  MS_COMPONENT(UiRect)
  // The world's list of UI rectangles on objects (World::ListInSceneOrder).
  static ComponentListId List();
  UiRect() { JoinList(List()); }
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
