#pragma once
// A signed-distance-field glyph atlas baked from a TrueType font, and its metrics.
//
// All metrics are in units of the line height: a text of size s spans s from the lowest
// descender to the highest ascender (ascent - descent == 1).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Glyph {
  char32_t codepoint = 0;
  float advance = 0.0f;  // pen movement to the next glyph
  // The glyph's quad relative to the pen on the baseline, y up. Empty for blank glyphs.
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  // Atlas coordinates of the quad's top-left (u0, v0) and bottom-right (u1, v1) corners.
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
};

struct KerningPair {
  char32_t first = 0;
  char32_t second = 0;
  float adjust = 0.0f;  // added to first's advance when second follows
};

struct FontAtlas {
  // One byte per texel, row 0 at v = 0. 128 is the glyph outline, larger is inside.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> distance;
  float ascent = 0.8f;               // baseline to highest ascender
  float descent = -0.2f;             // baseline to lowest descender (negative)
  float lineGap = 0.0f;              // extra space between lines
  std::vector<Glyph> glyphs;         // sorted by codepoint
  std::vector<KerningPair> kerning;  // sorted by (first, second); only non-zero pairs
  // A texel deep inside the solid block that every atlas holds: flat-coloured quads sample it so
  // that they can share a draw call with text.
  float solidU = 0.0f;
  float solidV = 0.0f;

  float LineAdvance() const { return ascent - descent + lineGap; }
  // The glyph for `codepoint`, else the one for '?', else null.
  const Glyph* Find(char32_t codepoint) const;
  float Kerning(char32_t first, char32_t second) const;
};

struct FontBakeOptions {
  float pixelHeight = 40.0f;  // line height of the baked glyphs in atlas texels
  int padding = 4;            // distance-field spread around each glyph, in texels
  int atlasWidth = 1024;
  std::vector<char32_t> codepoints;  // empty: DefaultFontCodepoints()
};

// Printable ASCII, Latin-1 and the punctuation a game's texts use (dashes, quotes, ellipsis,
// bullet, multiplication sign, arrows, euro).
std::vector<char32_t> DefaultFontCodepoints();

// Bakes the atlas from the bytes of a TrueType font; `sourceName` names it in error messages.
// Code points the font lacks are left out (Find falls back to '?').
std::optional<FontAtlas> BakeFontAtlas(std::span<const std::uint8_t> ttf,
                                       std::string_view sourceName, const FontBakeOptions& options,
                                       std::string* error);

}  // namespace engine
