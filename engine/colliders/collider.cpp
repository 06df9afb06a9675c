/*
 * Turns the authored fields of colliders into world-space shapes and passes lifecycle steps on to
 * the world's PhysicsSystem. That system calls WorldShape when a collider is enabled and again
 * after its object or volume changes. Disabling keeps the physics proxy for the next enable;
 * destruction gives it up.
 */
#include "engine/colliders/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/colliders/physics_system.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace engine {

Body* Collider::AttachedBody() const {
  Body* body = Owner().GetComponent<Body>();
  // A body that is not live counts as none, so the proxies' body flag must be refreshed whenever a
  // body is switched.
  return body != nullptr && body->IsLive() ? body : nullptr;
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("isTrigger", isTrigger);
  v.Field("center", center);
}

void Collider::OnEnable() {
  PhysicsSystem::Of(GetWorld()).Enable(*this);
}
void Collider::OnDisable() {
  PhysicsSystem::Of(GetWorld()).Disable(*this);
}
void Collider::OnDestroy() {
  PhysicsSystem::Of(GetWorld()).Remove(*this);
}

namespace {
float MaxAbs(Vec3 v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
Vec3 CenterIn(const Mat4& world, Vec3 local) {
  return Vec3(world * Vec4(local, 1.0f));
}
}  // namespace

Shape BoxCollider::WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const {
  return ShapeBox{CenterIn(world, center), glm::abs(size * scale) * 0.5f, rotation};
}

Shape SphereCollider::WorldShape(const Mat4& world, Quat /*rotation*/, Vec3 scale) const {
  // The largest scale axis wins, so a non-uniform scale still gives a true sphere.
  return ShapeSphere{CenterIn(world, center), std::abs(radius) * MaxAbs(scale)};
}

Shape CapsuleCollider::WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const {
  const int axis = std::clamp(direction, 0, 2);
  Vec3 local_axis(0.0f);
  local_axis[axis] = 1.0f;
  Vec3 other_scale = glm::abs(scale);
  const float axis_scale = other_scale[axis];
  // Zeroed so that the capsule's own axis cannot widen its radius.
  other_scale[axis] = 0.0f;
  const float r = std::abs(radius) * MaxAbs(other_scale);
  // Height includes both caps: height 2, radius 0.5, direction 1 and scale (1, 3, 2) give r = 1
  // and half = 3 - 1 = 2. A height too short for its caps gives 0.
  const float half = std::max(0.0f, height * 0.5f * axis_scale - r);
  return CapsuleFromAxis(CenterIn(world, center), rotation * local_axis, half, r);
}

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

void Body::OnEnable() {
  PhysicsSystem::Of(GetWorld()).RefreshBodies(Owner());
}
void Body::OnDisable() {
  PhysicsSystem::Of(GetWorld()).RefreshBodies(Owner());
}

}  // namespace engine
