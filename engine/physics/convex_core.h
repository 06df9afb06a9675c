#pragma once
// The form in which the narrowphase sees a shape: a convex "core" (a point, a segment or an
// oriented box) inflated by a radius, optionally swept along a straight offset. A sphere is a
// point core, a capsule a segment core, a box a box core with radius 0.

#include <cstdint>

#include "engine/math/vec.h"
#include "engine/physics/aabb.h"
#include "engine/physics/shapes.h"

namespace engine {

// The fields every kind uses come first and the box's last, so that a point or segment core
// is written and read within its first cache line.
struct ConvexCore {
  enum class Kind : uint8_t { kPoint, kSegment, kBox };
  Kind kind = Kind::kPoint;
  float radius = 0.0f;
  Vec3 p0{0.0f};  // the point, the segment's first end or the box's centre
  Vec3 p1{0.0f};  // the segment's second end (unused otherwise)
  // The core is swept: it covers core + s * sweep for every s in [0, 1].
  Vec3 sweep{0.0f};
  Vec3 halfExtents{0.0f};  // box only
  glm::mat3 axes{1.0f};    // box only: columns are the box's unit local axes in world space
};

ConvexCore MakeCore(const Shape& shape);
// MakeCore written in place, for callers that keep cores inside large records (copying a
// returned core there costs more than making it).
void AssignCore(const Shape& shape, ConvexCore& core);

// The bounds of the inflated core, sweep left out.
inline Aabb CoreBounds(const ConvexCore& core) {
  Vec3 extent(core.radius);
  if (core.kind == ConvexCore::Kind::kBox) {
    // Each world extent is the sum of the half extents projected on that world axis.
    extent += glm::abs(core.axes[0]) * core.halfExtents.x +
              glm::abs(core.axes[1]) * core.halfExtents.y +
              glm::abs(core.axes[2]) * core.halfExtents.z;
  }
  return Aabb{glm::min(core.p0, core.p1) - extent, glm::max(core.p0, core.p1) + extent};
}

// The centre of a point or box core, the midpoint of a segment core (see ShapeCenter).
inline Vec3 CoreCenter(const ConvexCore& core) {
  return 0.5f * (core.p0 + core.p1);
}

ConvexCore Translated(ConvexCore core, Vec3 offset);

// The point of the (swept) core, radius left out, farthest along `direction`. Ties are broken
// towards a fixed vertex so that equal inputs give equal answers.
Vec3 Support(const ConvexCore& core, Vec3 direction);

// The core's point nearest to `point`, sweep left out.
Vec3 ClosestPointOnCore(const ConvexCore& core, Vec3 point);

}  // namespace engine
