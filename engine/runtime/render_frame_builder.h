#pragma once
#include "engine/math/vec.h"
#include "engine/render/render_frame.h"

namespace engine {

class World;

// Fills `frame` from the scene: every live camera, mesh renderer and world-space text
// label, the UI draw list, the debug lines (then cleared) and the global fog. `screen` is
// the framebuffer size in pixels. `alpha` places the drawn scene between the end of the
// previous simulation step (0) and the end of the last one (1, the state as it is; see
// RenderInterpolation). The frame's lists are refilled in place: once they have their
// size, building a frame allocates nothing. `declutter` off keeps every world label where
// it stands, also those that the declutter pass would take out (for tests of the layout).
void BuildRenderFrame(World& world, Vec2 screen, RenderFrame& frame, float alpha = 1.0f,
                      bool declutter = true);

}  // namespace engine
