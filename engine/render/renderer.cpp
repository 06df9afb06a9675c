/*
 * Formats frame time and draw count in a fixed 64-byte buffer; snprintf cuts longer text and still
 * terminates it.
 */
#include "engine/render/renderer.h"

#include <cstdio>

namespace engine {

std::string DebugOverlayText(float frameTimeMs, int drawCalls) {
  char text[64] = {};
  std::snprintf(text, sizeof text, "%.1f ms  %d draw call%s", static_cast<double>(frameTimeMs),
                drawCalls, drawCalls == 1 ? "" : "s");
  return text;
}

}  // namespace engine
