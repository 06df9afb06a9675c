#include "engine/physics/closest_points.h"

#include <algorithm>

namespace engine {
namespace {

// Below this squared length a segment is treated as a point.
constexpr float kDegenerateLengthSquared = 1.0e-12f;

}  // namespace

Vec3 ClosestPointOnSegment(Vec3 point, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float lengthSquared = glm::dot(ab, ab);
  if (lengthSquared <= kDegenerateLengthSquared) return a;
  const float t = std::clamp(glm::dot(point - a, ab) / lengthSquared, 0.0f, 1.0f);
  return a + ab * t;
}

Vec3 ClosestPointOnBox(Vec3 point, Vec3 center, const glm::mat3& axes, Vec3 halfExtents) {
  const Vec3 offset = point - center;
  Vec3 result = center;
  for (int i = 0; i < 3; ++i) {
    const float along = std::clamp(glm::dot(offset, axes[i]), -halfExtents[i], halfExtents[i]);
    result += axes[i] * along;
  }
  return result;
}

SegmentPair ClosestPointsOfSegments(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1) {
  const Vec3 d1 = p1 - p0;
  const Vec3 d2 = q1 - q0;
  const Vec3 r = p0 - q0;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kDegenerateLengthSquared && e <= kDegenerateLengthSquared) {
    return SegmentPair{p0, q0};
  }
  if (a <= kDegenerateLengthSquared) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kDegenerateLengthSquared) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denominator = a * e - b * b;  // >= 0; zero when the segments are parallel
      s = denominator > 0.0f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return SegmentPair{p0 + d1 * s, q0 + d2 * t};
}

}  // namespace engine
