/*
 * Supplies the image list's id, the fields a visitor sees and the limits on the fill.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId Image::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileAttached);
  return id;
}

void Image::SetFillAmount(float value) {
  // NaN is tested first because clamp would return it unchanged; 1.5 becomes 1.
  fill_amount_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void Image::VisitFields(FieldVisitor& v) {
  v.Field("sprite", sprite, Need::Optional);  // none: a plain colour
  v.Field("color", color);
  v.Field("filled", filled);
  v.Field("fillDirection", fillDirection);
  // Visited through a local, so a value the visitor puts there passes the setter's limits.
  float amount = fill_amount_;
  v.Field("fillAmount", amount);
  SetFillAmount(amount);
  v.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
