#pragma once
// Collider shapes, given in world space.

#include <cmath>
#include <string>
#include <variant>

#include "engine/math/vec.h"
#include "engine/physics/aabb.h"

namespace engine {

struct ShapeSphere {
  Vec3 center{0.0f};
  float radius = 0.5f;
};

// An oriented box: `rotation` turns the box's local axes into world axes.
struct ShapeBox {
  Vec3 center{0.0f};
  Vec3 halfExtents{0.5f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// All points within `radius` of the segment from `a` to `b` (a == b is a sphere).
struct ShapeCapsule {
  Vec3 a{0.0f, -0.5f, 0.0f};
  Vec3 b{0.0f, 0.5f, 0.0f};
  float radius = 0.5f;
};

using Shape = std::variant<ShapeSphere, ShapeBox, ShapeCapsule>;

// Coordinates beyond this are refused: they would lose all float precision at the sizes the
// game uses and overflow the broadphase's cell indices.
inline constexpr float kMaxShapeCoordinate = 1.0e6f;

// A capsule around `center` whose segment runs along `axis` (any length, not zero) and reaches
// `halfLength` from the centre to each end point; the whole capsule is 2*(halfLength+radius)
// long. A zero axis gives a capsule along +y.
// Inline: a swarm builds one per member per step, and a returned capsule made out of line
// reaches the caller through memory in pieces that wide copies then wait for.
inline ShapeCapsule CapsuleFromAxis(Vec3 center, Vec3 axis, float halfLength, float radius) {
  // A unit axis (the usual case) is its own direction: the same result without a square root
  // and three divisions.
  const float lengthSquared = glm::dot(axis, axis);
  if (lengthSquared == 1.0f) {
    return ShapeCapsule{center - axis * halfLength, center + axis * halfLength, radius};
  }
  const float length = std::sqrt(lengthSquared);
  const Vec3 direction = length > 0.0f ? axis / length : Vec3(0.0f, 1.0f, 0.0f);
  return ShapeCapsule{center - direction * halfLength, center + direction * halfLength, radius};
}

namespace shape_checks {
// NaN fails every comparison and infinity exceeds the limit, so one test covers all three.
inline bool IsUsableCoordinate(float v) {
  return std::fabs(v) <= kMaxShapeCoordinate;
}
inline bool IsUsablePoint(Vec3 p) {
  return IsUsableCoordinate(p.x) && IsUsableCoordinate(p.y) && IsUsableCoordinate(p.z);
}
inline bool IsUsableSize(float v) {
  return v >= 0.0f && v <= kMaxShapeCoordinate;
}
inline bool IsUsableRotation(Quat q) {
  const float lengthSquared = glm::dot(q, q);
  return std::isfinite(lengthSquared) && lengthSquared >= 1.0e-12f;
}
}  // namespace shape_checks

// What IsUsableShape asks of each kind.
inline bool IsUsable(const ShapeSphere& s) {
  return shape_checks::IsUsablePoint(s.center) && shape_checks::IsUsableSize(s.radius);
}
inline bool IsUsable(const ShapeBox& b) {
  using namespace shape_checks;
  return IsUsablePoint(b.center) && IsUsableSize(b.halfExtents.x) &&
         IsUsableSize(b.halfExtents.y) && IsUsableSize(b.halfExtents.z) &&
         IsUsableRotation(b.rotation);
}
inline bool IsUsable(const ShapeCapsule& c) {
  using namespace shape_checks;
  return IsUsablePoint(c.a) && IsUsablePoint(c.b) && IsUsableSize(c.radius);
}

// Empty when `shape` can be used; otherwise what is wrong with it, e.g.
// "sphere radius is -1 (must be finite and >= 0)". Rotations need not be normalised, but must
// not be zero.
std::string ValidateShape(const Shape& shape);
// Whether ValidateShape finds nothing wrong, without building a message.
bool IsUsableShape(const Shape& shape);

// The point whose motion from one step to the next is the shape's swept motion: the centre of
// a sphere or box, the midpoint of a capsule's segment.
Vec3 ShapeCenter(const Shape& shape);

Aabb ShapeBounds(const Shape& shape);

}  // namespace engine
