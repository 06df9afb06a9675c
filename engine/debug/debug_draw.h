#pragma once
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/debug_line.h"

namespace engine {

class World;

// Debug lines and wire spheres, collected per frame for the desktop overlay. Cleared at
// the start of every frame; anything drawn during a frame is there until the next one.
class DebugDraw {
 public:
  static DebugDraw& Of(World& world);
  static void Line(Vec3 a, Vec3 b, ColorRGBA color);
  static void WireSphere(Vec3 center, float radius, ColorRGBA color);

  const std::vector<DebugLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Off until a host with a debug overlay (or a test) asks for it; whoever turns it on
  // clears the lines after each frame it draws.
  bool enabled = false;

 private:
  std::vector<DebugLine> lines_;
};

}  // namespace engine
