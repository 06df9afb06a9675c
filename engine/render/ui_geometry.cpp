/*
 * Crops a UI quad to its fill amount and checks whether quads and sprites can be drawn. FillQuad
 * trims the rectangle and the sprite coordinates by the same share, so the picture is cut rather
 * than squeezed.
 */
#include "engine/render/ui_geometry.h"

#include <algorithm>

namespace engine {

FilledQuad FillQuad(const UiQuad& quad) {
  // NaN fails the comparison and so takes the 0 branch.
  const float fill = quad.fill >= 0.0f ? std::min(quad.fill, 1.0f) : 0.0f;
  FilledQuad out;
  out.rect = quad.rect;
  const float cutWidth = quad.rect.width * (1.0f - fill);
  const float cutHeight = quad.rect.height * (1.0f - fill);
  switch (quad.fillDirection) {
    case FillDirection::LeftToRight:
      out.rect.width -= cutWidth;
      out.u1 = fill;
      break;
    case FillDirection::RightToLeft:
      // With x 10, width 100 and fill 0.25, x becomes 85, the width 25 and u0 0.75.
      out.rect.x += cutWidth;
      out.rect.width -= cutWidth;
      out.u0 = 1.0f - fill;
      break;
    case FillDirection::BottomToTop:
      out.rect.height -= cutHeight;
      out.v0 = 1.0f - fill;
      break;
    case FillDirection::TopToBottom:
      out.rect.y += cutHeight;
      out.rect.height -= cutHeight;
      out.v1 = fill;
      break;
  }
  return out;
}

bool QuadIsVisible(const UiQuad& quad) {
  const FilledQuad filled = FillQuad(quad);
  return filled.rect.width > 0.0f && filled.rect.height > 0.0f && quad.color.a > 0.0f;
}

bool SpriteIsUsable(const RgbaImage* sprite) {
  // The cast makes the product size_t, so large dimensions do not overflow int.
  return sprite != nullptr && sprite->width > 0 && sprite->height > 0 &&
         sprite->rgba.size() == static_cast<std::size_t>(sprite->width) * sprite->height * 4;
}

}  // namespace engine
