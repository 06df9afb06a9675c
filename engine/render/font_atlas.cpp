/*
 * Bakes a TrueType font into one distance-field texture with metrics, and looks glyphs and kerning
 * up in the result. BakeFontAtlas checks its input, renders a bitmap per character, lets
 * PackShelves choose positions, then copies the texels and fills in quads and texture coordinates.
 * Glyphs stay sorted by codepoint from start to end, because the binary searches here, during the
 * bake and afterwards, depend on it. Font units become pixels through scale and then line heights
 * through toUnits.
 */
#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cmath>

// Static so that other parts of the program may embed their own copy of stb_truetype.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {
namespace {

constexpr int kSolidBlock = 4;  // texels per side of the solid block
constexpr int kGap = 1;         // empty texels between packed glyphs

// A rendered glyph, or the solid block, between rendering and copying into the atlas. PackShelves
// fills in atlasX and atlasY.
struct Bitmap {
  char32_t codepoint = 0;
  int glyphIndex = 0;
  int width = 0;
  int height = 0;
  int xOffset = 0;  // bitmap top-left relative to the pen, pixels, y down
  int yOffset = 0;
  std::vector<std::uint8_t> pixels;
  int atlasX = 0;
  int atlasY = 0;
  bool solid = false;  // the solid block, not a glyph
};

// Places bitmaps on shelves, tallest first; returns the height the atlas needs.
int PackShelves(std::vector<Bitmap*>& bitmaps, int atlasWidth) {
  // Tallest first means the first bitmap of a shelf sets its height. Ties go by codepoint, which
  // makes the layout repeatable; the solid block counts as codepoint 0.
  std::sort(bitmaps.begin(), bitmaps.end(), [](const Bitmap* a, const Bitmap* b) {
    return a->height != b->height ? a->height > b->height : a->codepoint < b->codepoint;
  });
  int x = 0;
  int y = 0;
  int shelfHeight = 0;
  for (Bitmap* bitmap : bitmaps) {
    // In a 64-wide atlas, three bitmaps 30 wide and 20, 18 and 10 high go to x 0, x 31 and then a
    // new shelf at y 21, for a height of 31. A bitmap wider than the atlas would still be placed,
    // so the caller must rule that out first.
    if (x + bitmap->width > atlasWidth) {
      x = 0;
      y += shelfHeight + kGap;
      shelfHeight = 0;
    }
    bitmap->atlasX = x;
    bitmap->atlasY = y;
    x += bitmap->width + kGap;
    shelfHeight = std::max(shelfHeight, bitmap->height);
  }
  return y + shelfHeight;
}

}  // namespace

// The pointer refers into the glyphs vector and is valid only while that vector is unchanged.
const Glyph* FontAtlas::Find(char32_t codepoint) const {
  for (char32_t wanted : {codepoint, char32_t{'?'}}) {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), wanted,
                               [](const Glyph& g, char32_t c) { return g.codepoint < c; });
    if (it != glyphs.end() && it->codepoint == wanted) return &*it;
  }
  return nullptr;
}

float FontAtlas::Kerning(char32_t first, char32_t second) const {
  // Pairs compare by first, then second, the order in which the bake appends them.
  auto it = std::lower_bound(kerning.begin(), kerning.end(), std::pair{first, second},
                             [](const KerningPair& k, std::pair<char32_t, char32_t> key) {
                               return std::pair{k.first, k.second} < key;
                             });
  if (it != kerning.end() && it->first == first && it->second == second) return it->adjust;
  return 0.0f;
}

std::vector<char32_t> DefaultFontCodepoints() {
  std::vector<char32_t> codepoints;
  for (char32_t c = 0x20; c <= 0x7E; ++c) codepoints.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) codepoints.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                     0x2191, 0x2192, 0x2193}) {
    codepoints.push_back(c);
  }
  return codepoints;
}

std::optional<FontAtlas> BakeFontAtlas(std::span<const std::uint8_t> ttf,
                                       std::string_view sourceName, const FontBakeOptions& options,
                                       std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<FontAtlas> {
    if (error) *error = std::string(sourceName) + ": " + why;
    return std::nullopt;
  };
  if (ttf.size() < 12) return fail("not a TrueType font (file too short)");
  // A plain font counts as one and a collection may hold several; the bake uses the one at index
  // 0.
  if (stbtt_GetNumberOfFonts(ttf.data()) < 1) return fail("not a TrueType font");
  stbtt_fontinfo info{};
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    return fail("not a TrueType font (bad tables)");
  }
  // The negated range test also rejects a NaN pixel height.
  if (!(options.pixelHeight >= 8.0f && options.pixelHeight <= 256.0f) || options.padding < 1 ||
      options.padding > 32 || options.atlasWidth < 64 || options.atlasWidth > 8192) {
    return fail("bad bake options");
  }

  // The scale makes ascent - descent equal pixelHeight. With ascent 1500, descent -500 and 40
  // pixels it is 0.02, so the stored ascent is 1500 * 0.02 / 40 = 0.75 and the descent -0.25.
  const float scale = stbtt_ScaleForPixelHeight(&info, options.pixelHeight);
  const float toUnits = 1.0f / options.pixelHeight;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);

  std::vector<char32_t> codepoints =
      options.codepoints.empty() ? DefaultFontCodepoints() : options.codepoints;
  // Sorting here puts the glyphs in order as they are appended, and removing duplicates keeps one
  // entry per codepoint.
  std::sort(codepoints.begin(), codepoints.end());
  codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());

  std::vector<Bitmap> bitmaps;
  std::vector<Glyph> glyphs;
  for (char32_t codepoint : codepoints) {
    if (codepoint < 0x20 || codepoint > 0x10FFFF) continue;
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    // Index 0 is the font's missing-glyph shape, so the character is left out.
    if (index == 0) continue;
    int advance = 0, leftBearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &leftBearing);
    Glyph glyph;
    glyph.codepoint = codepoint;
    glyph.advance = static_cast<float>(advance) * scale * toUnits;
    // Added before rendering, so a blank such as the space keeps its advance even though it gets
    // no bitmap and its quad stays empty.
    glyphs.push_back(glyph);

    // With padding 4 each texel of distance is worth 32 steps: a texel 2 inside the outline holds
    // 128 + 64 = 192. The bitmap's size and offsets include the padding.
    Bitmap bitmap;
    bitmap.codepoint = codepoint;
    bitmap.glyphIndex = index;
    // pixel_dist_scale maps `padding` texels of distance onto the 128 values either side.
    unsigned char* sdf = stbtt_GetGlyphSDF(
        &info, scale, index, options.padding, 128, 128.0f / static_cast<float>(options.padding),
        &bitmap.width, &bitmap.height, &bitmap.xOffset, &bitmap.yOffset);
    if (sdf != nullptr) {
      bitmap.pixels.assign(sdf, sdf + static_cast<std::size_t>(bitmap.width) * bitmap.height);
      stbtt_FreeSDF(sdf, nullptr);
      bitmaps.push_back(std::move(bitmap));
    }
  }
  if (glyphs.empty()) return fail("none of the requested characters is in the font");

  Bitmap solid;
  solid.solid = true;
  solid.width = solid.height = kSolidBlock;
  solid.pixels.assign(kSolidBlock * kSolidBlock, 255);
  bitmaps.push_back(std::move(solid));

  std::vector<Bitmap*> order;
  // These pointers refer into bitmaps, which must not grow or be reordered from here on;
  // PackShelves sorts only the pointers.
  for (Bitmap& b : bitmaps) order.push_back(&b);
  for (const Bitmap& b : bitmaps) {
    if (b.width > options.atlasWidth) return fail("glyphs too large for the atlas width");
  }
  const int usedHeight = PackShelves(order, options.atlasWidth);
  // The height is a power of two, at least 64: a used height of 300 gives 512.
  int atlasHeight = 64;
  while (atlasHeight < usedHeight) atlasHeight *= 2;

  FontAtlas atlas;
  atlas.width = options.atlasWidth;
  atlas.height = atlasHeight;
  // Zero means far outside an outline, so gaps and unused space draw as empty.
  atlas.distance.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
  atlas.ascent = static_cast<float>(ascent) * scale * toUnits;
  atlas.descent = static_cast<float>(descent) * scale * toUnits;
  atlas.lineGap = static_cast<float>(lineGap) * scale * toUnits;
  const float w = static_cast<float>(atlas.width);
  const float h = static_cast<float>(atlas.height);

  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.height; ++row) {
      std::copy_n(b.pixels.begin() + static_cast<std::ptrdiff_t>(row) * b.width, b.width,
                  atlas.distance.begin() +
                      static_cast<std::ptrdiff_t>(b.atlasY + row) * atlas.width + b.atlasX);
    }
    if (b.solid) {
      // The centre lies 2 texels from each side of the block, so bilinear sampling there reads
      // only texels of value 255.
      atlas.solidU = (static_cast<float>(b.atlasX) + kSolidBlock * 0.5f) / w;
      atlas.solidV = (static_cast<float>(b.atlasY) + kSolidBlock * 0.5f) / h;
      continue;
    }
    // The search always hits, since each bitmap other than the solid block was made right after
    // its glyph was added.
    auto glyph = std::lower_bound(glyphs.begin(), glyphs.end(), b.codepoint,
                                  [](const Glyph& g, char32_t c) { return g.codepoint < c; });
    glyph->left = static_cast<float>(b.xOffset) * toUnits;
    glyph->right = static_cast<float>(b.xOffset + b.width) * toUnits;
    // Bitmap offsets run downwards and quads upwards, hence the sign change. At 40 pixels, yOffset
    // -30 and height 36 give top 0.75 and bottom -0.15.
    glyph->top = static_cast<float>(-b.yOffset) * toUnits;
    glyph->bottom = static_cast<float>(-b.yOffset - b.height) * toUnits;
    glyph->u0 = static_cast<float>(b.atlasX) / w;
    glyph->v0 = static_cast<float>(b.atlasY) / h;
    glyph->u1 = static_cast<float>(b.atlasX + b.width) / w;
    glyph->v1 = static_cast<float>(b.atlasY + b.height) / h;
  }

  std::vector<int> indices;
  for (const Glyph& g : glyphs)
    indices.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(g.codepoint)));
  // Walking both loops in codepoint order leaves the pairs sorted as Kerning needs. The cost grows
  // with the square of the glyph count.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    for (std::size_t j = 0; j < glyphs.size(); ++j) {
      const int kern = stbtt_GetGlyphKernAdvance(&info, indices[i], indices[j]);
      if (kern != 0) {
        atlas.kerning.push_back(
            {glyphs[i].codepoint, glyphs[j].codepoint, static_cast<float>(kern) * scale * toUnits});
      }
    }
  }
  // Moved last, because the kerning loops above still read the glyphs.
  atlas.glyphs = std::move(glyphs);
  return atlas;
}

}  // namespace engine
