/*
 * Supplies the canvas list's id and the fields a visitor sees.
 */
#include "engine/ui/canvas.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId Canvas::List() {
  // A local static, so registration happens once.
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileAttached);
  return id;
}

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("overrideSorting", overrideSorting);
  v.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
