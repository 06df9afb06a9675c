#pragma once
// Axis-aligned bounding boxes in world space, used by the broadphase.

#include "engine/math/vec.h"

namespace engine {

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

inline bool Overlaps(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

inline Aabb Union(const Aabb& a, const Aabb& b) {
  return Aabb{glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

// The box covering `box` at every point of a straight move by `offset`.
inline Aabb SweptBy(const Aabb& box, Vec3 offset) {
  return Union(box, Aabb{box.min + offset, box.max + offset});
}

}  // namespace engine
