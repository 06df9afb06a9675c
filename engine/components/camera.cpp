/*
 * Registers the list that cameras join on construction, and passes their settings by name to a
 * field visitor.
 */
#include "engine/components/camera.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId Camera::List() {
  // Registered on the first call only, so all cameras share one id.
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
  return id;
}

void Camera::VisitFields(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClip", nearClip);
  v.Field("farClip", farClip);
  v.Field("depth", depth);
  v.Field("clearColor", clearColor);
  v.Field("clearDepth", clearDepth);
  v.Field("background", background);
  v.Field("depthTexture", depthTexture);
  v.Field("cullingMask", cullingMask);
}

}  // namespace engine
