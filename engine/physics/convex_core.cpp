/*
 * Converts shapes into cores and answers the two geometric queries on them. AssignCore picks the
 * AssignFrom overload for the shape's type, and the kind set there selects the branch in Support
 * and ClosestPointOnCore. Neither query adds the radius.
 */
#include "engine/physics/convex_core.h"

#include "engine/physics/closest_points.h"

namespace engine {
namespace {

void AssignFrom(const ShapeSphere& s, ConvexCore& core) {
  core.kind = ConvexCore::Kind::kPoint;
  core.p0 = s.center;
  core.p1 = s.center;
  core.radius = s.radius;
}

void AssignFrom(const ShapeCapsule& c, ConvexCore& core) {
  core.kind = ConvexCore::Kind::kSegment;
  core.p0 = c.a;
  core.p1 = c.b;
  core.radius = c.radius;
}

void AssignFrom(const ShapeBox& b, ConvexCore& core) {
  core.kind = ConvexCore::Kind::kBox;
  core.p0 = b.center;
  // CoreBounds and CoreCenter read both ends whatever the kind, so p1 must repeat the centre.
  core.p1 = b.center;
  core.axes = glm::mat3_cast(glm::normalize(b.rotation));
  core.halfExtents = b.halfExtents;
  core.radius = 0.0f;
}

}  // namespace

void AssignCore(const Shape& shape, ConvexCore& core) {
  // A reused core may hold an old sweep, which Support would add.
  core.sweep = Vec3(0.0f);
  std::visit([&core](const auto& s) { AssignFrom(s, core); }, shape);
}

ConvexCore MakeCore(const Shape& shape) {
  ConvexCore core;
  AssignCore(shape, core);
  return core;
}

ConvexCore Translated(ConvexCore core, Vec3 offset) {
  // The sweep is relative, so moving both ends suffices.
  core.p0 += offset;
  core.p1 += offset;
  return core;
}

Vec3 Support(const ConvexCore& core, Vec3 direction) {
  Vec3 result = core.p0;
  switch (core.kind) {
    case ConvexCore::Kind::kPoint:
      break;
    case ConvexCore::Kind::kSegment:
      if (glm::dot(core.p1 - core.p0, direction) > 0.0f) result = core.p1;
      break;
    case ConvexCore::Kind::kBox:
      for (int i = 0; i < 3; ++i) {
        // A zero dot counts as positive: with identity axes and half extents (1, 2, 3), direction
        // (1, -1, 0) gives offset (1, -2, 3).
        const float side = glm::dot(core.axes[i], direction) >= 0.0f ? 1.0f : -1.0f;
        result += core.axes[i] * (side * core.halfExtents[i]);
      }
      break;
  }
  // A linear function peaks at an end of the sweep, so all or none is added.
  if (glm::dot(core.sweep, direction) > 0.0f) result += core.sweep;
  return result;
}

Vec3 ClosestPointOnCore(const ConvexCore& core, Vec3 point) {
  switch (core.kind) {
    case ConvexCore::Kind::kPoint:
      return core.p0;
    case ConvexCore::Kind::kSegment:
      return ClosestPointOnSegment(point, core.p0, core.p1);
    case ConvexCore::Kind::kBox:
      return ClosestPointOnBox(point, core.p0, core.axes, core.halfExtents);
  }
  return core.p0;
}

}  // namespace engine
