#include "engine/physics/closest_points.h"

#include <algorithm>
#include <array>
#include <cmath>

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

SegmentPair ClosestPointsOfSegmentAndBox(Vec3 p0, Vec3 p1, Vec3 center, const glm::mat3& axes,
                                         Vec3 halfExtents) {
  // In the box's frame the squared distance along the segment, f(t), is a sum of one convex
  // piecewise quadratic per axis, with breaks where the segment crosses a face plane. Between
  // breaks f is one quadratic; the least of the interval minima is the answer.
  const glm::mat3 toLocal = glm::transpose(axes);
  const Vec3 a = toLocal * (p0 - center);
  const Vec3 d = toLocal * (p1 - p0);
  std::array<float, 8> breaks{};
  int count = 0;
  breaks[count++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) <= 1.0e-12f) continue;
    for (const float face : {-halfExtents[i], halfExtents[i]}) {
      const float t = (face - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) breaks[count++] = t;
    }
  }
  breaks[count++] = 1.0f;
  for (int i = 1; i < count; ++i) {  // insertion sort: at most eight values
    const float value = breaks[i];
    int j = i;
    for (; j > 0 && breaks[j - 1] > value; --j) breaks[j] = breaks[j - 1];
    breaks[j] = value;
  }

  const auto outside = [&halfExtents](Vec3 p) {
    return p - glm::clamp(p, -halfExtents, halfExtents);
  };
  float bestT = 0.0f;
  float bestDistanceSquared = INFINITY;
  for (int k = 0; k + 1 < count; ++k) {
    const float lo = breaks[k];
    const float hi = breaks[k + 1];
    const Vec3 middle = a + d * (0.5f * (lo + hi));
    // f(t) = sum over the axes outside the box of (u + v t)^2.
    float uv = 0.0f;
    float vv = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float side =
          middle[i] > halfExtents[i] ? 1.0f : (middle[i] < -halfExtents[i] ? -1.0f : 0.0f);
      if (side == 0.0f) continue;
      const float u = side * a[i] - halfExtents[i];
      const float v = side * d[i];
      uv += u * v;
      vv += v * v;
    }
    const float t = vv > 0.0f ? std::clamp(-uv / vv, lo, hi) : lo;
    const Vec3 gap = outside(a + d * t);
    const float distanceSquared = glm::dot(gap, gap);
    if (distanceSquared < bestDistanceSquared) {
      bestDistanceSquared = distanceSquared;
      bestT = t;
    }
  }
  const Vec3 onSegment = a + d * bestT;
  const Vec3 onBox = glm::clamp(onSegment, -halfExtents, halfExtents);
  return SegmentPair{p0 + (p1 - p0) * bestT, center + axes * onBox};
}

}  // namespace engine
