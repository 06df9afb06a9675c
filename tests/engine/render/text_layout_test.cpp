/*
 * Checks text from raw bytes to placed glyphs: UTF-8 decoding, glyph and kerning lookup, and the
 * layout of lines around an anchor. Layout tests share a small handmade font whose measures are
 * fractions of the text size, so at the default size of 10 a value of 0.1 becomes 1 unit and each
 * expected position can be worked out by hand. y grows upward, which puts text hung below its
 * anchor at negative heights. The last test feeds the font baker bytes it must refuse.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/utf8.h"

namespace engine {
namespace {

// A made-up font with round numbers: 'A' and 'B' ink boxes, a blank space, '?' as fallback.
FontAtlas TestFont() {
  FontAtlas font;
  font.width = font.height = 4;
  font.distance.assign(16, 0);
  font.ascent = 0.8f;
  font.descent = -0.2f;
  font.lineGap = 0.1f;
  // Each entry gives code point, advance, ink box (left, bottom, right, top) and atlas box (u0,
  // v0, u1, v1). The space has only an advance, so it moves the pen without making a quad. Keep
  // the entries in ascending code point order, and '?' at index 1, which a later test erases by
  // position.
  font.glyphs = {
      {' ', 0.25f},
      {'?', 0.4f, 0.0f, 0.0f, 0.4f, 0.7f, 0.5f, 0.5f, 0.75f, 0.75f},
      {'A', 0.5f, 0.0f, 0.0f, 0.5f, 0.7f, 0.0f, 0.0f, 0.25f, 0.25f},
      {'B', 0.6f, 0.05f, -0.1f, 0.55f, 0.7f, 0.25f, 0.0f, 0.5f, 0.25f},
  };
  // Applies to A followed by B only, not to the reverse pair.
  font.kerning = {{'A', 'B', -0.1f}};
  return font;
}

// The font is built once and shared by all calls. A wrap width of 0 means no wrapping.
TextLayout Layout(std::string_view text, HorizontalAlign h, VerticalAlign v, float size = 10.0f,
                  float wrap = 0.0f) {
  static const FontAtlas font = TestFont();
  return LayoutText(font, text, {size, h, v, wrap});
}

TEST(LayoutText, PlacesGlyphsAlongTheBaselineWithKerning) {
  const TextLayout layout = Layout("AB A", HorizontalAlign::Left, VerticalAlign::Top);
  ASSERT_EQ(layout.quads.size(), 3u);  // the space has no ink
  const float baseline = -8.0f;        // the ascender touches the anchor
  EXPECT_FLOAT_EQ(layout.quads[0].left, 0.0f);
  EXPECT_FLOAT_EQ(layout.quads[0].bottom, baseline);
  EXPECT_FLOAT_EQ(layout.quads[0].top, baseline + 7.0f);
  EXPECT_FLOAT_EQ(layout.quads[1].left, 5.0f - 1.0f + 0.5f);  // A's advance, kerning, B's bearing
  EXPECT_FLOAT_EQ(layout.quads[1].bottom, baseline - 1.0f);
  // The pen goes 5 for A, -1 for kerning, 6 for B and 2.5 for the space, so the last A starts at
  // 12.5 and the line ends at 17.5.
  EXPECT_FLOAT_EQ(layout.quads[2].left, 5.0f - 1.0f + 6.0f + 2.5f);
  EXPECT_FLOAT_EQ(layout.width, 5.0f - 1.0f + 6.0f + 2.5f + 5.0f);
  EXPECT_FLOAT_EQ(layout.quads[1].u0, 0.25f);
  EXPECT_FLOAT_EQ(layout.quads[1].v1, 0.25f);
}

TEST(LayoutText, AlignsTheBlockAroundTheAnchor) {
  struct Case {
    HorizontalAlign h;
    VerticalAlign v;
    float left;      // of the first glyph ("AA": 10 wide)
    float baseline;  // of the only line (10 tall: ascent 8, descent 2)
  };
  // With Middle the 10-unit block runs from 5 to -5, and the baseline lies 8 below its top, at -3.
  // With Bottom the descender rests on the anchor, which lifts the baseline to 2.
  const Case cases[] = {
      {HorizontalAlign::Left, VerticalAlign::Top, 0.0f, -8.0f},
      {HorizontalAlign::Center, VerticalAlign::Middle, -5.0f, -3.0f},
      {HorizontalAlign::Right, VerticalAlign::Bottom, -10.0f, 2.0f},
  };
  for (const Case& c : cases) {
    const TextLayout layout = Layout("AA", c.h, c.v);
    ASSERT_EQ(layout.quads.size(), 2u);
    EXPECT_FLOAT_EQ(layout.quads[0].left, c.left) << static_cast<int>(c.h);
    EXPECT_FLOAT_EQ(layout.quads[0].bottom, c.baseline) << static_cast<int>(c.v);
  }
}

TEST(LayoutText, StacksLinesAndCentresEachOnItsOwn) {
  const TextLayout layout = Layout("AA\nA", HorizontalAlign::Center, VerticalAlign::Top);
  EXPECT_EQ(layout.lines, 2);
  // The line gap counts between lines but not after the last: 8 + 2 + 1 = 11 for the first, 10 for
  // the second.
  EXPECT_FLOAT_EQ(layout.height, 11.0f + 10.0f);  // one line advance (1.1) plus one line
  ASSERT_EQ(layout.quads.size(), 3u);
  // The second line is 5 wide and is centred by its own width, not by the 10 of the first.
  EXPECT_FLOAT_EQ(layout.quads[2].left, -2.5f);
  EXPECT_FLOAT_EQ(layout.quads[2].bottom, -8.0f - 11.0f);
}

TEST(LayoutText, WrapsBetweenWordsAndKeepsLongWordsWhole) {
  // "AA AA AAAA" with 12 units of room: each word on its own line.
  const TextLayout layout =
      Layout("AA AA AAAA", HorizontalAlign::Left, VerticalAlign::Top, 10.0f, 12.0f);
  // "AA" is 10 wide and fits in 12, but a second word would bring the line to 22.5.
  EXPECT_EQ(layout.lines, 3);
  EXPECT_FLOAT_EQ(layout.width, 20.0f);  // the long word overflows rather than breaks
  const TextLayout roomy =
      Layout("AA AA AAAA", HorizontalAlign::Left, VerticalAlign::Top, 10.0f, 30.0f);
  // Adding the third word would need 22.5 + 2.5 + 20 = 45, more than 30.
  EXPECT_EQ(roomy.lines, 2);  // "AA AA" (22.5) fits, "AAAA" goes below
  EXPECT_EQ(Layout("AA AA", HorizontalAlign::Left, VerticalAlign::Top).lines, 1);
}

TEST(LayoutText, UnknownCharactersShowTheFallbackGlyph) {
  const TextLayout layout =
      Layout("A\xE2\x82\xAC", HorizontalAlign::Left, VerticalAlign::Top);  // "A€"
  ASSERT_EQ(layout.quads.size(), 2u);
  EXPECT_FLOAT_EQ(layout.quads[1].u0, 0.5f);  // '?'
}

TEST(LayoutText, BrokenInputDrawsWithoutCrashing) {
  for (std::string_view text : {std::string_view("\xFF\xFE"), std::string_view("\xC3"),
                                std::string_view("\x01\x02\x1B"), std::string_view("")}) {
    const TextLayout layout = Layout(text, HorizontalAlign::Center, VerticalAlign::Middle);
    // The loop also accepts no quads at all, as for the empty text; what it rules out is a glyph
    // other than '?'.
    for (const GlyphQuad& q : layout.quads) EXPECT_FLOAT_EQ(q.u0, 0.5f);  // only fallbacks
  }
  // A size of 0 gives no quads rather than degenerate ones.
  EXPECT_TRUE(Layout("AA", HorizontalAlign::Left, VerticalAlign::Top, 0.0f).quads.empty());
}

TEST(DecodeUtf8, DecodesAndReplacesMalformedSequences) {
  // A malformed sequence yields a single U+FFFD, however many bytes it has, and decoding resumes
  // at the next good character. Two inputs are split into separate literals because 'a' is a hex
  // digit and would otherwise be read as part of the escape before it.
  const std::pair<std::string_view, std::u32string> cases[] = {
      {"x+10", U"x+10"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x86\x92", U"\u2192"},
      {"\xF0\x9F\x90\x9F", U"\U0001F41F"},
      {"\x80"
       "a",
       U"\uFFFDa"},  // stray continuation byte
      {"\xE2\x86"
       "a",
       U"\uFFFDa"},                     // truncated sequence
      {"\xC0\xAF", U"\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD"},      // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& [input, expected] : cases) {
    const std::vector<char32_t> decoded = DecodeUtf8(input);
    EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), expected);
  }
}

TEST(FontAtlas, FindsGlyphsAndKerningPairs) {
  const FontAtlas font = TestFont();
  ASSERT_NE(font.Find('A'), nullptr);
  EXPECT_EQ(font.Find('A')->codepoint, U'A');
  // A missing glyph comes back as the '?' entry, so callers see a code point other than the one
  // they asked for.
  EXPECT_EQ(font.Find('Z')->codepoint, U'?');
  EXPECT_FLOAT_EQ(font.Kerning('A', 'B'), -0.1f);
  EXPECT_FLOAT_EQ(font.Kerning('B', 'A'), 0.0f);
  FontAtlas noFallback = font;
  // Index 1 is '?'. Without it there is no fallback, and Find returns null.
  noFallback.glyphs.erase(noFallback.glyphs.begin() + 1);
  EXPECT_EQ(noFallback.Find('Z'), nullptr);
}

TEST(BakeFontAtlas, RefusesBytesThatAreNoFontAndNamesTheSource) {
  std::string error;
  const std::vector<std::uint8_t> junk(64, 0x42);
  EXPECT_FALSE(BakeFontAtlas(junk, "fonts/broken.ttf", {}, &error));
  EXPECT_NE(error.find("fonts/broken.ttf"), std::string::npos) << error;
  EXPECT_FALSE(BakeFontAtlas({}, "fonts/empty.ttf", {}, &error));
  EXPECT_NE(error.find("fonts/empty.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
