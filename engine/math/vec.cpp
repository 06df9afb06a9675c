#include "engine/math/vec.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec3 Normalize(Vec3 v) {
  const float len = glm::length(v);
  if (len > 0.00001f) return v / len;
  return Vec3(0.0f);
}

float SmoothStep(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return b * t + a * (1.0f - t);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

Quat QuatFromEuler(Vec3 degrees) {
  const Vec3 r = glm::radians(degrees);
  // A turn about the vertical alone (the common case: headings, swinging tails): the other
  // two factors are identities, so skipping their sines and products gives the same
  // rotation (at most the sign of a zero component differs).
  if (r.x == 0.0f && r.z == 0.0f) return glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0.0f) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vec3 EulerFromQuat(Quat q) {
  // M = Ry * Rx * Rz. glm matrices are column-major: m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn about the vertical into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

}  // namespace engine
