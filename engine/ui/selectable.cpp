/*
 * Turns pointer notifications into the press and hover flags of a widget, and keeps the selection
 * as one reference per world that all its widgets share. CurrentSelectionState derives the visible
 * state from these on each call, so nothing has to be kept in step.
 */
#include "engine/ui/selectable.h"

#include "engine/resources/field_visitor.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_router.h"

namespace engine {

ComponentListId Selectable::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileAttached);
  return id;
}

namespace {
struct UiSelection {
  Ref<Selectable> current;
};
}  // namespace

// The order of the tests is the priority: a widget held down is normally also selected and
// hovered, yet reports Pressed, and after the lift Selected.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
  if (!interactable) return SelectionState::Disabled;
  if (pointer_down_) return SelectionState::Pressed;
  if (IsSelected()) return SelectionState::Selected;
  if (pointer_inside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

bool Selectable::IsSelected() const {
  return GetWorld().State<UiSelection>().current.Get() == this;
}

void Selectable::Select() {
  GetWorld().State<UiSelection>().current = this;
}

void Selectable::ClearSelection(World& world) {
  world.State<UiSelection>().current.Reset();
}

void Selectable::OnPointerDown(const PointerEventData& /*data*/) {
  if (!interactable || !IsLive()) return;
  Select();
  pointer_down_ = true;
}

// Does not ask for interactable, so a widget made non-interactable during a press still lets go of
// it.
void Selectable::OnPointerUp(const PointerEventData& /*data*/) {
  pointer_down_ = false;
}

void Selectable::OnPointerEnter(const PointerEventData& /*data*/) {
  pointer_inside_ = true;
}

void Selectable::OnPointerExit(const PointerEventData& /*data*/) {
  pointer_inside_ = false;
}

void Selectable::VisitFields(FieldVisitor& v) {
  v.Field("interactable", interactable);
}

void Selectable::OnCreate() {
  GetWorld().System<UiPointerRouter>();
}

void Selectable::OnDisable() {
  pointer_down_ = false;
  pointer_inside_ = false;
  UiSelection& selection = GetWorld().State<UiSelection>();
  // Another widget's selection must survive this one being disabled.
  if (selection.current.Get() == this) selection.current.Reset();
}

}  // namespace engine
