#pragma once
#include "engine/math/vec.h"

namespace engine {

// One world-space line of the debug overlay.
struct DebugLine {
  Vec3 a;
  Vec3 b;
  ColorRGBA color;
};

}  // namespace engine
