#pragma once
#include <cstdint>

#include "engine/scene/component.h"

namespace engine {

// The root of a UI drawing surface, or a nested one. Everything below the topmost canvas
// of a branch is UI: laid out by UiRect on the reference canvas (750 wide, scaled to the
// screen by its width), drawn over every camera and hit by the pointer.
//
// Sorting: a root canvas draws at its own sortingOrder. A nested canvas inherits the order
// of the canvas above it unless overrideSorting is set; then it draws at its own. Higher
// orders draw on top; within one order, later objects in depth-first child order draw on
// top of earlier ones (children over their parents, later siblings over earlier ones).
// A canvas component that is switched off hides its whole branch.
class Canvas final : public Component {
  MS_COMPONENT(Canvas)
  // The world's list of canvases on objects, live or not (World::ListInSceneOrder).
  static ComponentListId List();
  Canvas() { JoinList(List()); }
  bool overrideSorting = false;
  int32_t sortingOrder = 0;

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
