#pragma once
// Places the glyphs of a text relative to its anchor point.

#include <string_view>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/render_frame.h"

namespace engine {

struct GlyphQuad {
  float left = 0.0f;  // x right, y up, relative to the anchor
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float u0 = 0.0f;  // atlas coordinates of the top-left corner
  float v0 = 0.0f;
  float u1 = 0.0f;  // and of the bottom-right corner
  float v1 = 0.0f;
};

struct TextLayoutOptions {
  float size = 1.0f;  // line height
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  float wrapWidth = 0.0f;  // > 0: break between words so that lines fit this width
};

// The anchor is the point the alignment names: the left, centre or right of every line, and
// the top of the first line's ascender, the middle of the block or the bottom of the last
// line's descender. '\n' starts a line; tabs are spaces; other control characters are dropped.
struct TextLayout {
  std::vector<GlyphQuad> quads;
  float width = 0.0f;   // widest line
  float height = 0.0f;  // from the first line's ascender to the last line's descender
  int lines = 0;
};

TextLayout LayoutText(const FontAtlas& font, std::string_view utf8,
                      const TextLayoutOptions& options);

// True when the text has something to draw (any character other than white space).
bool HasVisibleText(std::string_view utf8);

// The point of a UI text's rect that its alignment names (see TextLayout's anchor).
Vec2 UiTextAnchor(const UiText& text);

// The plate behind an overlay label: its glyphs' box with a margin, relative to the anchor,
// in the label's units. Empty (all zero) for a text with no glyph.
struct LabelBacking {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
};
LabelBacking BackingOf(const TextLayout& layout, float size);

}  // namespace engine
