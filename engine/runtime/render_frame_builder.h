#pragma once
#include "engine/math/vec.h"
#include "engine/render/render_frame.h"

namespace engine {

class World;

// Fills `frame` from the scene: every live camera, mesh renderer and world-space text
// label, the UI draw list, the debug lines (then cleared) and the global fog. `screen` is
// the framebuffer size in pixels.
void BuildRenderFrame(World& world, Vec2 screen, RenderFrame& frame);

}  // namespace engine
