/*
 * Empties a frame's lists for refilling; fog, light and the debug settings keep their values.
 */
#include "engine/render/render_frame.h"

namespace engine {

void RenderFrame::Clear() {
  cameras.clear();
  meshes.clear();
  texts.clear();
  ui.clear();
  debugLines.clear();
}

}  // namespace engine
