/*
 * Appends coloured segments to the current world's line list; spheres are split into segments that
 * go through the same Line call, so its two early exits cover both shapes.
 */
#include "engine/debug/debug_draw.h"

#include <cmath>

#include "engine/scene/world.h"

namespace engine {

DebugDraw& DebugDraw::Of(World& world) {
  return world.State<DebugDraw>();
}

void DebugDraw::Line(Vec3 a, Vec3 b, ColorRGBA color) {
  World* world = World::CurrentOrNull();
  if (world == nullptr) return;
  DebugDraw& draw = Of(*world);
  if (draw.enabled) draw.lines_.push_back(DebugLine{a, b, color});
}

// Draws three circles of 16 segments, one around each axis, so a call adds 48 lines. In the last
// segment i + 1 is 16, a full turn, which closes the circle.
void DebugDraw::WireSphere(Vec3 center, float radius, ColorRGBA color) {
  constexpr int kSegments = 16;
  constexpr float kStep = 6.2831853f / kSegments;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = kStep * static_cast<float>(i);
      const float a1 = kStep * static_cast<float>(i + 1);
      auto point = [&](float a) {
        const float c = std::cos(a) * radius;
        const float s = std::sin(a) * radius;
        if (axis == 0) return center + Vec3(0, c, s);
        if (axis == 1) return center + Vec3(c, 0, s);
        return center + Vec3(c, s, 0);
      };
      Line(point(a0), point(a1), color);
    }
  }
}

}  // namespace engine
