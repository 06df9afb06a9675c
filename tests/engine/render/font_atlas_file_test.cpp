/*
 * Checks the binary font atlas format by writing an atlas with SerializeFontAtlas and reading it
 * back with ParseFontAtlas. A good atlas must return unchanged, while cut, extended or
 * inconsistent data must be refused with an error that names the file. The serializer writes even
 * inconsistent atlases, which is how the tests get bad input for the parser.
 */
#include "engine/render/font_atlas_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>

namespace engine {
namespace {

FontAtlas SmallAtlas() {
  FontAtlas atlas;
  atlas.width = 8;
  atlas.height = 4;
  // One byte for each of the 8 * 4 texels. The largest value is 31 * 8 = 248, so none wraps around
  // and each texel is distinct.
  for (int i = 0; i < 32; ++i) atlas.distance.push_back(static_cast<std::uint8_t>(i * 8));
  atlas.ascent = 0.75f;
  atlas.descent = -0.25f;
  atlas.lineGap = 0.05f;
  atlas.solidU = 0.9f;
  atlas.solidV = 0.8f;
  // Glyphs must be in ascending codepoint order, '+' (0x2B) before '1' (0x31), or the parser
  // refuses the atlas.
  atlas.glyphs = {{'+', 0.6f, 0.1f, 0.0f, 0.5f, 0.6f, 0.0f, 0.0f, 0.5f, 0.5f},
                  {'1', 0.55f, 0.05f, -0.02f, 0.5f, 0.7f, 0.5f, 0.0f, 1.0f, 0.5f}};
  atlas.kerning = {{'+', '1', -0.03f}};
  return atlas;
}

TEST(FontAtlasFile, RoundTripsEveryField) {
  const FontAtlas atlas = SmallAtlas();
  const std::vector<std::uint8_t> bytes = SerializeFontAtlas(atlas);
  EXPECT_TRUE(IsFontAtlasFile(bytes));
  std::string error;
  const auto parsed = ParseFontAtlas(bytes, "ui.msfont", &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->width, 8);
  EXPECT_EQ(parsed->height, 4);
  EXPECT_EQ(parsed->distance, atlas.distance);
  EXPECT_EQ(parsed->ascent, atlas.ascent);
  EXPECT_EQ(parsed->descent, atlas.descent);
  EXPECT_EQ(parsed->lineGap, atlas.lineGap);
  EXPECT_EQ(parsed->solidU, atlas.solidU);
  EXPECT_EQ(parsed->solidV, atlas.solidV);
  ASSERT_EQ(parsed->glyphs.size(), 2u);
  // Compares raw bytes, so every glyph field has to survive bit for bit.
  EXPECT_EQ(std::memcmp(parsed->glyphs.data(), atlas.glyphs.data(), sizeof(Glyph) * 2), 0);
  EXPECT_FLOAT_EQ(parsed->Kerning('+', '1'), -0.03f);
}

TEST(FontAtlasFile, EveryTruncationIsRefusedWithTheFileNamed) {
  const std::vector<std::uint8_t> bytes = SerializeFontAtlas(SmallAtlas());
  // Tries each length from 0 to one byte short of the whole, so a cut inside any section, header
  // included, is covered.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::string error;
    const std::span<const std::uint8_t> cut(bytes.data(), length);
    EXPECT_FALSE(ParseFontAtlas(cut, "fonts/ui.msfont", &error)) << length;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("fonts/ui.msfont: ", 0), 0u) << error;
  }
  std::vector<std::uint8_t> longer = bytes;
  // One surplus byte is an error too: the content must account for the file's whole length.
  longer.push_back(0);
  std::string error;
  EXPECT_FALSE(ParseFontAtlas(longer, "fonts/ui.msfont", &error));
}

TEST(FontAtlasFile, RefusesInconsistentContent) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*spoil)(FontAtlas&);
  };
  // Each case damages one thing in an otherwise valid atlas, so a refusal can be put down to that
  // rule alone.
  const Case cases[] = {
      {"glyphs out of order", [](FontAtlas& a) { std::swap(a.glyphs[0], a.glyphs[1]); }},
      {"kerning out of order",
       [](FontAtlas& a) {
         a.kerning = {{'1', '+', 0.1f}, {'+', '1', 0.1f}};
       }},
      {"non-finite metric",
       [](FontAtlas& a) { a.ascent = std::numeric_limits<float>::infinity(); }},
      {"non-finite glyph",
       [](FontAtlas& a) { a.glyphs[1].u1 = std::numeric_limits<float>::quiet_NaN(); }},
      {"zero width", [](FontAtlas& a) { a.width = 0; }},
  };
  for (const Case& c : cases) {
    FontAtlas atlas = SmallAtlas();
    c.spoil(atlas);
    std::string error;
    EXPECT_FALSE(ParseFontAtlas(SerializeFontAtlas(atlas), "ui.msfont", &error)) << c.what;
    EXPECT_NE(error.find("ui.msfont"), std::string::npos) << c.what;
  }
}

TEST(FontAtlasFile, AMissingFileIsAnErrorNamingIt) {
  std::string error;
  EXPECT_FALSE(LoadFontAtlas("no/such/font.msfont", &error));
  EXPECT_NE(error.find("no/such/font.msfont"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
