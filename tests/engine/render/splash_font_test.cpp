// The web bundle's splash atlas (web/splash_font.py): the game's atlas with only the texels
// that the splash's texts and the solid block sample. Everything that lays texts out must be
// the whole atlas's, every texel those glyphs draw from must be its very own, and the rest
// must be one background value, or the splash draws differently (or the texture does not
// shrink in the download).
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/render/font_atlas_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = MS_RESOURCES_DIR;

struct SplashCase {
  const char* name;
  const char* prefab;    // the prefab's text; empty: the game's Prefab/UIRoot.json
  const char* texts;     // the characters the splash's texts draw
  const char* notDrawn;  // characters of the atlas that no splash text draws
};

const SplashCase kCases[] = {
    {"TheGamesSplash", "",
     "Morrowseed"
     "the great swim",
     "ZXQ7"},
    // Under the node named Splash only, at any depth; a character the atlas lacks draws '?'.
    {"NestedTextsAndAMissingCharacter",
     R"({"name": "Root", "children": [
          {"name": "Other", "components": [{"type": "TextLabel", "text": "ZXQ7"}]},
          {"name": "Splash", "children": [{"name": "Box", "children": [
            {"name": "T", "components": [{"type": "TextLabel", "text": "Ab\u4e00"}]}]}]}]})",
     "Ab?", "ZXQ7"},
};

class SplashFontTest : public ::testing::TestWithParam<SplashCase> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ms_splash_font_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// The texels of `glyph`'s quad.
template <typename Visit>
void ForEachTexel(const FontAtlas& atlas, const Glyph& glyph, Visit visit) {
  const int x0 = static_cast<int>(std::floor(std::min(glyph.u0, glyph.u1) * atlas.width));
  const int x1 = static_cast<int>(std::ceil(std::max(glyph.u0, glyph.u1) * atlas.width));
  const int y0 = static_cast<int>(std::floor(std::min(glyph.v0, glyph.v1) * atlas.height));
  const int y1 = static_cast<int>(std::ceil(std::max(glyph.v0, glyph.v1) * atlas.height));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) visit(static_cast<size_t>(y) * atlas.width + x);
  }
}

TEST_P(SplashFontTest, KeepsTheLayoutAndTheSplashGlyphsTexelsAndNothingElse) {
  const SplashCase& c = GetParam();
  const fs::path atlasFile = kResources / "fonts" / "ui.msfont";
  fs::path prefab = kResources / "Prefab" / "UIRoot.json";
  if (*c.prefab != '\0') {
    prefab = folder_ / "prefab.json";
    std::ofstream(prefab) << c.prefab;
  }
  const fs::path out = folder_ / "splash.msfont";
  const fs::path tool = kResources.parent_path() / "web" / "splash_font.py";
  const std::string command = "python3 '" + tool.string() + "' '" + atlasFile.string() + "' '" +
                              prefab.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::string error;
  const auto whole = LoadFontAtlas(atlasFile.string(), &error);
  ASSERT_TRUE(whole) << error;
  const auto splash = LoadFontAtlas(out.string(), &error);
  ASSERT_TRUE(splash) << error;

  // Every text lays out as with the whole atlas: all but the texture's bytes are its own.
  FontAtlas splashLayout = *splash, wholeLayout = *whole;
  splashLayout.distance.clear();
  wholeLayout.distance.clear();
  EXPECT_EQ(SerializeFontAtlas(splashLayout), SerializeFontAtlas(wholeLayout));
  ASSERT_EQ(splash->distance.size(), whole->distance.size());

  std::set<size_t> kept;
  for (const char ch : std::string(c.texts)) {
    const Glyph* glyph = whole->Find(static_cast<unsigned char>(ch));
    ASSERT_NE(glyph, nullptr) << ch;
    ForEachTexel(*whole, *glyph, [&](size_t i) {
      kept.insert(i);
      ASSERT_EQ(splash->distance[i], whole->distance[i]) << "'" << ch << "' texel " << i;
    });
  }
  const size_t solid =
      static_cast<size_t>(std::floor(whole->solidV * whole->height)) * whole->width +
      static_cast<size_t>(std::floor(whole->solidU * whole->width));
  EXPECT_EQ(splash->distance[solid], whole->distance[solid]) << "the solid block";

  // The rest is one value, so the texture compresses: a glyph that no splash text draws is
  // blank where the whole atlas has its shape.
  std::set<std::uint8_t> elsewhere;
  for (size_t i = 0; i < splash->distance.size(); ++i) {
    if (splash->distance[i] != whole->distance[i]) elsewhere.insert(splash->distance[i]);
  }
  EXPECT_EQ(elsewhere.size(), 1u);
  for (const char ch : std::string(c.notDrawn)) {
    const Glyph* glyph = whole->Find(static_cast<unsigned char>(ch));
    ASSERT_NE(glyph, nullptr) << ch;
    size_t differing = 0;
    ForEachTexel(*whole, *glyph, [&](size_t i) {
      if (!kept.count(i) && splash->distance[i] != whole->distance[i]) ++differing;
    });
    EXPECT_GT(differing, 0u) << "'" << ch << "' is still in the splash's atlas";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplashFontTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
