#pragma once
// The fog factor, computed on the CPU exactly as the fragment shaders do.

#include "engine/render/render_frame.h"

namespace engine {

// 1 keeps the surface colour, 0 is pure fog colour (formulas in FogSettings). `viewDepth` is the
// distance along the camera's forward axis. Fog switched off gives 1. A linear fog whose end is
// not beyond its start is a hard wall at `end`.
float FogFactor(const FogSettings& fog, float viewDepth);

// The surface colour seen through the fog; alpha is the surface's.
ColorRGBA ApplyFog(const FogSettings& fog, ColorRGBA surface, float viewDepth);

}  // namespace engine
