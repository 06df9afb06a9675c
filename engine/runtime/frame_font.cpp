/*
 * Keeps one font atlas per world, loaded from a file.
 */
#include "engine/runtime/frame_font.h"

#include "engine/render/font_atlas_file.h"
#include "engine/scene/world.h"

namespace engine {

FrameFont& FrameFont::Of(World& world) {
  return world.State<FrameFont>();
}

bool FrameFont::Load(const std::string& path, std::string& error) {
  std::optional<FontAtlas> loaded = LoadFontAtlas(path, &error);
  if (!loaded) return false;
  // Replaced only after a successful load, so a failure keeps the previous atlas, and holders of
  // the old pointer are unaffected.
  atlas = std::make_shared<const FontAtlas>(std::move(*loaded));
  return true;
}

}  // namespace engine
