#include "engine/ui/canvas.h"

#include "engine/resources/field_visitor.h"

namespace engine {

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("overrideSorting", overrideSorting);
  v.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
