#pragma once
// Plain value types of 32-bit floats used everywhere in the game, on top of glm.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct ColorRGBA {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;
};

// v / |v| when |v| > 0.00001, else the zero vector (callers rely on the zero case).
Vec3 Normalize(Vec3 v);

// t clamped to [0, 1]; t' = -2t^3 + 3t^2; result b*t' + a*(1 - t').
float SmoothStep(float a, float b, float t);

// t clamped to [0, 1]; a + (b - a) * t, per coordinate for vectors.
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);

// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat QuatFromEuler(Vec3 degrees);
// The Euler angles in degrees (each in [0, 360)) that QuatFromEuler turns into q.
Vec3 EulerFromQuat(Quat q);

}  // namespace engine
