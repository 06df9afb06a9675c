#pragma once
#include "engine/math/vec.h"
#include "engine/render/fog_mode.h"

namespace engine {

class World;

// The scene's single set of global look values; the last writer wins. Destroying a level
// does not reset them.
struct RenderSettings {
  bool fog = false;
  ColorRGBA fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;

  static RenderSettings& Of(World& world);
};

}  // namespace engine
