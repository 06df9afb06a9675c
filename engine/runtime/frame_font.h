#pragma once
// The font that texts are measured with while a frame is built: the one the renderer draws
// with. Without one, world labels are drawn as they come, without being kept apart.

#include <memory>
#include <string>

#include "engine/render/font_atlas.h"

namespace engine {

class World;

struct FrameFont {
  std::shared_ptr<const FontAtlas> atlas;

  static FrameFont& Of(World& world);
  // Loads the baked atlas at `path`; false with `error` (naming the file) when it cannot.
  bool Load(const std::string& path, std::string& error);
};

}  // namespace engine
