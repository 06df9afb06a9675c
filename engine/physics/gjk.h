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

}  // namespace engine
