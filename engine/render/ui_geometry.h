#pragma once
// The part of a UI quad that its fill leaves, with the matching part of the sprite.

#include "engine/render/render_frame.h"

namespace engine {

struct FilledQuad {
  ScreenRect rect;
  // Sprite coordinates: (u0, v0) at the rect's top-left, (u1, v1) at its bottom-right; the
  // sprite's first row is v = 0.
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 1.0f;
  float v1 = 1.0f;
};

// fill is clamped to [0, 1]; a NaN fill counts as 0.
FilledQuad FillQuad(const UiQuad& quad);

// True when the quad covers any pixel with any opacity.
bool QuadIsVisible(const UiQuad& quad);

// A sprite the renderer can use: positive size and width * height * 4 bytes.
bool SpriteIsUsable(const RgbaImage* sprite);

}  // namespace engine
