/*
 * Turns a UTF-8 string into textured glyph rectangles placed around an anchor at the origin, with
 * y pointing up. LayoutText decodes and filters the text, has BreakLines cut it into index ranges
 * over that one code point array, then walks each range with a moving pen. Breaking works in
 * size-1 font units, and positions are scaled by the requested size afterwards. BackingOf takes
 * the finished quads and sizes a plate around them, while UiTextAnchor finds the point of a
 * rectangle that the quads are relative to.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

#include "engine/render/utf8.h"

namespace engine {
namespace {

// The no-break space 0xA0 counts as well, so a line can break after it. '\n' does not, because
// BreakLines handles it separately.
bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0;
}

// Width of codepoints [begin, end) laid out on one line, without trailing spaces.
float LineWidth(const FontAtlas& font, const std::vector<char32_t>& text, std::size_t begin,
                std::size_t end) {
  while (end > begin && IsSpace(text[end - 1])) --end;
  float width = 0.0f;
  for (std::size_t i = begin; i < end; ++i) {
    const Glyph* glyph = font.Find(text[i]);
    // A code point without a glyph adds neither advance nor kerning. The pen loop in LayoutText
    // skips it the same way, and the two must agree or aligned lines shift.
    if (glyph == nullptr) continue;
    width += glyph->advance;
    if (i + 1 < end) width += font.Kerning(text[i], text[i + 1]);
  }
  return width;
}

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Splits at '\n', and when wrapping, at the last space that keeps the line within `wrapWidth`
// (in size-1 units). A word wider than the limit stays whole on its own line.
std::vector<Line> BreakLines(const FontAtlas& font, const std::vector<char32_t>& text,
                             float wrapWidth) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  // Runs one step past the end so that the last paragraph is flushed without a closing '\n'. Empty
  // text therefore gives one empty line, and "a\n" gives two lines.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    std::size_t lineBegin = begin;
    while (wrapWidth > 0.0f && LineWidth(font, text, lineBegin, i) > wrapWidth) {
      // Searches backwards from the paragraph's end for the last position after a space where the
      // line still fits. With advances of 1, no kerning and a limit of 5, "aa bb cc" breaks at 6:
      // the trailing space is not measured, so "aa bb" is exactly 5 wide.
      std::size_t breakAt = i;
      while (breakAt > lineBegin && (!IsSpace(text[breakAt - 1]) ||
                                     LineWidth(font, text, lineBegin, breakAt) > wrapWidth)) {
        --breakAt;
      }
      if (breakAt == lineBegin) {  // no space fits: break after the first word
        breakAt = lineBegin;
        while (breakAt < i && !IsSpace(text[breakAt])) ++breakAt;
        while (breakAt < i && IsSpace(text[breakAt])) ++breakAt;
        // The word reaches the paragraph's end, so the push after the loop emits it. Cutting here
        // would add an empty line behind it.
        if (breakAt >= i) break;
      }
      lines.push_back({lineBegin, breakAt});
      lineBegin = breakAt;
    }
    lines.push_back({lineBegin, i});
    begin = i + 1;
  }
  return lines;
}

}  // namespace

bool HasVisibleText(std::string_view utf8) {
  // Testing bytes is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above and
  // cannot equal these four.
  for (char c : utf8) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

TextLayout LayoutText(const FontAtlas& font, std::string_view utf8,
                      const TextLayoutOptions& options) {
  TextLayout layout;
  // Written as a negation so that a NaN size is rejected too. The division by size below relies on
  // this.
  if (!(options.size > 0.0f)) return layout;
  std::vector<char32_t> text;
  for (char32_t c : DecodeUtf8(utf8)) {
    // Must come before the control character filter, which would drop the tab. The filter also
    // drops '\r', so "\r\n" starts just one line.
    if (c == '\t') c = ' ';
    if (c < 0x20 && c != '\n') continue;
    text.push_back(c);
  }
  const float size = options.size;
  const std::vector<Line> lines = BreakLines(font, text, options.wrapWidth / size);
  layout.lines = static_cast<int>(lines.size());
  const float lineAdvance = font.LineAdvance() * size;
  // Three lines at size 10 with a scaled line advance of 12 give 2 * 12 + 10 = 34. BreakLines
  // returns at least one line, so the count minus one is not negative.
  layout.height = (static_cast<float>(lines.size()) - 1.0f) * lineAdvance + size;

  // Baselines lie below the top by the ascent. With height 34, size 10 and ascent 0.8 the first
  // baseline is -8 for Top, 9 for Middle and 26 for Bottom.
  float firstBaseline = -font.ascent * size;  // VerticalAlign::Top
  if (options.vertical == VerticalAlign::Middle) firstBaseline += layout.height * 0.5f;
  if (options.vertical == VerticalAlign::Bottom) firstBaseline += layout.height;

  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    const float width = LineWidth(font, text, line.begin, line.end) * size;
    layout.width = std::max(layout.width, width);
    float x = 0.0f;
    if (options.horizontal == HorizontalAlign::Center) x = -width * 0.5f;
    if (options.horizontal == HorizontalAlign::Right) x = -width;
    const float baseline = firstBaseline - static_cast<float>(n) * lineAdvance;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph* glyph = font.Find(text[i]);
      if (glyph == nullptr) continue;
      // A glyph with an empty box, as a space usually has, moves the pen without adding a quad.
      if (glyph->right > glyph->left) {
        layout.quads.push_back({x + glyph->left * size, baseline + glyph->bottom * size,
                                x + glyph->right * size, baseline + glyph->top * size, glyph->u0,
                                glyph->v0, glyph->u1, glyph->v1});
      }
      x += glyph->advance * size;
      if (i + 1 < line.end) x += font.Kerning(text[i], text[i + 1]) * size;
    }
  }
  return layout;
}

LabelBacking BackingOf(const TextLayout& layout, float size) {
  LabelBacking backing;
  if (layout.quads.empty()) return backing;
  // Starts from the first quad rather than from zero, which would stretch the box to include the
  // anchor.
  float left = layout.quads[0].left, right = layout.quads[0].right;
  float bottom = layout.quads[0].bottom, top = layout.quads[0].top;
  for (const GlyphQuad& q : layout.quads) {
    left = std::min(left, q.left);
    right = std::max(right, q.right);
    bottom = std::min(bottom, q.bottom);
    top = std::max(top, q.top);
  }
  // The margins scale with the text: size 10 adds 2.2 at each side and 0.6 above and below.
  backing.left = left - 0.22f * size;
  backing.right = right + 0.22f * size;
  backing.bottom = bottom - 0.06f * size;
  backing.top = top + 0.06f * size;
  return backing;
}

Vec2 UiTextAnchor(const UiText& text) {
  const ScreenRect& r = text.rect;
  float x = r.x;
  if (text.horizontal == HorizontalAlign::Center) x += r.width * 0.5f;
  if (text.horizontal == HorizontalAlign::Right) x += r.width;
  // y points up, so r.y is the bottom edge and Top is the default. A 100 by 40 rect at (10, 20),
  // centred both ways, gives (60, 40).
  float y = r.y + r.height;
  if (text.vertical == VerticalAlign::Middle) y = r.y + r.height * 0.5f;
  if (text.vertical == VerticalAlign::Bottom) y = r.y;
  return Vec2(x, y);
}

}  // namespace engine
