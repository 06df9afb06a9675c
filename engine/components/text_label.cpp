/*
 * Supplies the list id shared by text labels and passes their text, style and overlay settings by
 * name to a field visitor.
 */
#include "engine/components/text_label.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId TextLabel::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
  return id;
}

void TextLabel::VisitFields(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("color", color);
  v.Field("alignment", alignment);
  v.Field("overlay", overlay);
  v.Field("backing", backing);
}

}  // namespace engine
