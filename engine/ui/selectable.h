#pragma once
#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace engine {

class World;

// What a pointer notification carries (screen pixels, x right, y up).
struct PointerEventData {
  Vec2 position{0.0f};       // the pointer now
  Vec2 pressPosition{0.0f};  // where the press began
};

// Base of the widgets that the pointer acts on (buttons, touch areas). The pointer routing
// (UiPointerRouter) sends, to the nearest live Selectable at or above the topmost raycast
// target under a press:
//   OnPointerEnter, OnPointerDown                      when the press begins;
//   OnPointerExit / OnPointerEnter                     when the pointer leaves / re-enters
//                                                      the widget's rectangle while pressed;
//   OnPointerUp, OnPointerClick (if still over it),
//   then OnPointerExit (if still inside)               when the pointer is lifted.
// A lift therefore ends the hover too, as on a touch screen: one release can bring both
// OnPointerUp and OnPointerExit. Overrides call the base's handling first; the base keeps the
// usual states (pressed, hovered, selected) and ignores presses while not interactable.
// Deriving types that override OnCreate or OnDisable call the base's too.
class Selectable : public Component {
  MS_COMPONENT(Selectable)
  // The world's list of selectables on objects, live or not (World::ListInSceneOrder).
  static ComponentListId List();
  Selectable() { JoinList(List()); }

  enum class SelectionState : int32_t { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;

  SelectionState CurrentSelectionState() const;
  bool IsPointerDown() const { return pointer_down_; }
  // One widget per world is selected: the last one pressed while interactable.
  bool IsSelected() const;
  void Select();
  static void ClearSelection(World& world);

  virtual void OnPointerDown(const PointerEventData& data);
  virtual void OnPointerUp(const PointerEventData& data);
  virtual void OnPointerEnter(const PointerEventData& data);
  virtual void OnPointerExit(const PointerEventData& data);
  virtual void OnPointerClick(const PointerEventData& /*data*/) {}

  void VisitFields(FieldVisitor& v) override;

 protected:
  // Makes sure the world routes the pointer (UiPointerRouter) from now on.
  void OnCreate() override;
  // Forgets the press and the hover, and gives up the selection.
  void OnDisable() override;

 private:
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
};

}  // namespace engine
