#include "engine/colliders/collider.h"

#include "engine/colliders/physics_system.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace engine {

Body* Collider::AttachedBody() const {
  Body* body = Owner().GetComponent<Body>();
  return body != nullptr && body->IsLive() ? body : nullptr;
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("isTrigger", isTrigger);
  v.Field("center", center);
}

void Collider::OnEnable() { PhysicsSystem::Of(GetWorld()).Enable(*this); }
void Collider::OnDisable() { PhysicsSystem::Of(GetWorld()).Disable(*this); }
void Collider::OnDestroy() { PhysicsSystem::Of(GetWorld()).Remove(*this); }

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("size", size);
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("radius", radius);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
}

void Body::VisitFields(FieldVisitor& /*v*/) {}

void Body::OnEnable() { PhysicsSystem::Of(GetWorld()).RefreshBodies(Owner()); }
void Body::OnDisable() { PhysicsSystem::Of(GetWorld()).RefreshBodies(Owner()); }

}  // namespace engine
