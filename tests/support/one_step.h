#pragma once
// Frame-time examples are written as frames of a given length: each such frame is one
// simulation step of that length (the world's step set to the frame time first).

#include "engine/scene/world.h"

namespace test_support {

// One frame of `dt` seconds run as exactly one step of `dt`. A frame time of 0 runs no
// step (the step length stays).
inline void TickOneStep(engine::World& world, float dt) {
  if (dt > 0.0f) world.SetStepLength(dt);
  world.Tick(dt);
}

}  // namespace test_support
