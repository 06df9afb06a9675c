#pragma once
// Distance between two convex cores (radii left out) by the GJK algorithm.

#include "engine/physics/convex_core.h"

namespace engine {

struct CoreDistance {
  float distance = 0.0f;  // 0 when the cores intersect
  // The nearest points of core A and core B; not meaningful when the cores intersect.
  Vec3 pointA{0.0f};
  Vec3 pointB{0.0f};
};

// Works for every pair of kinds, swept or not. Coordinates should be near the origin for
// precision: the narrowphase translates a pair next to the origin before asking.
CoreDistance GjkDistance(const ConvexCore& a, const ConvexCore& b);

// Whether the cores come within `distance` (>= 0) of each other: GjkDistance(a, b).distance <=
// distance, but it stops as soon as either answer is certain.
bool GjkWithin(const ConvexCore& a, const ConvexCore& b, float distance);

}  // namespace engine
