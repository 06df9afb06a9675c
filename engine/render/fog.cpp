/*
 * Computes how much of a surface's colour survives at a given depth, then blends towards the fog
 * colour by that factor.
 */
#include "engine/render/fog.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Keep in step with FogFactor in gl/gl_shaders.cpp.
float FogFactor(const FogSettings& fog, float viewDepth) {
  if (!fog.enabled) return 1.0f;
  float f = 1.0f;
  switch (fog.mode) {
    case FogMode::Linear:
      if (fog.end > fog.start) {
        // With start 10 and end 30, depth 15 gives 15 / 20 = 0.75; depth 5 gives 1.25, which the
        // final clamp brings to 1.
        f = (fog.end - viewDepth) / (fog.end - fog.start);
      } else {
        f = viewDepth < fog.end ? 1.0f : 0.0f;
      }
      break;
    case FogMode::Exponential:
      f = std::exp(-fog.density * viewDepth);
      break;
    case FogMode::ExponentialSquared: {
      const float x = fog.density * viewDepth;
      // Unary minus binds first, but (-x) * x is still the negative square.
      f = std::exp(-x * x);
      break;
    }
  }
  return std::clamp(f, 0.0f, 1.0f);
}

ColorRGBA ApplyFog(const FogSettings& fog, ColorRGBA surface, float viewDepth) {
  const float f = FogFactor(fog, viewDepth);
  return {fog.color.r + (surface.r - fog.color.r) * f, fog.color.g + (surface.g - fog.color.g) * f,
          fog.color.b + (surface.b - fog.color.b) * f, surface.a};
}

}  // namespace engine
