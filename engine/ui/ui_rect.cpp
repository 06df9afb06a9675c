/*
 * Registers the component list for UI rectangles once, on first use, and exposes the five layout
 * values to field visitors under their own names.
 */
#include "engine/ui/ui_rect.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId UiRect::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileAttached);
  return id;
}

void UiRect::VisitFields(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

}  // namespace engine
