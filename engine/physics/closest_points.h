#pragma once
// Closed-form nearest points between simple primitives.

#include "engine/math/vec.h"

namespace engine {

// Nearest point to `point` on the segment a..b (a == b is allowed).
Vec3 ClosestPointOnSegment(Vec3 point, Vec3 a, Vec3 b);

// Nearest point to `point` on the solid box with the given centre, unit axes (columns) and half
// extents; `point` itself when it lies inside.
Vec3 ClosestPointOnBox(Vec3 point, Vec3 center, const glm::mat3& axes, Vec3 halfExtents);

struct SegmentPair {
  Vec3 onFirst{0.0f};
  Vec3 onSecond{0.0f};
};

// Nearest points between the segments p0..p1 and q0..q1; either may be a point.
SegmentPair ClosestPointsOfSegments(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1);

// Nearest points between the segment p0..p1 (onFirst) and a solid box (onSecond), given as in
// ClosestPointOnBox. Any common point when the segment enters the box.
SegmentPair ClosestPointsOfSegmentAndBox(Vec3 p0, Vec3 p1, Vec3 center, const glm::mat3& axes,
                                         Vec3 halfExtents);

}  // namespace engine
