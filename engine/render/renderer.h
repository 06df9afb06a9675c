#pragma once
// The rendering interface the hosts hand to the engine. Game code never picks a backend.

#include <string>

#include "engine/render/render_frame.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;      // every draw the GPU is asked for
  int meshBatches = 0;    // instanced mesh draws (part of drawCalls)
  int meshInstances = 0;  // meshes drawn, summed over cameras
  int cameras = 0;        // camera passes drawn
  int uiElements = 0;     // visible UI quads and texts
  friend bool operator==(const RenderStats&, const RenderStats&) = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws one frame into a framebuffer of the given size in pixels.
  virtual void Draw(const RenderFrame& frame, int widthPx, int heightPx) = 0;
  // What the last Draw did.
  virtual const RenderStats& LastFrameStats() const = 0;
};

// The overlay's one line, e.g. "16.7 ms  12 draw calls".
std::string DebugOverlayText(float frameTimeMs, int drawCalls);

}  // namespace engine
