#pragma once
// Collider shapes, given in world space.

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
ShapeCapsule CapsuleFromAxis(Vec3 center, Vec3 axis, float halfLength, float radius);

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
