// ms_font_bake: bakes a TrueType font into the atlas file the renderer loads, so that a bundle
// ships the atlas instead of the font and no host bakes at start-up.
//
//   ms_font_bake <font.ttf> <out.msfont> [--size <px>] [--padding <texels>]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/file_bytes.h"
#include "engine/render/font_atlas.h"
#include "engine/render/font_atlas_file.h"
#include "engine/render/rgba_image.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr, "usage: ms_font_bake <font.ttf> <out.msfont> [--size <px>] [--padding <texels>]\n");
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  engine::FontBakeOptions options;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--size") {
      options.pixelHeight = static_cast<float>(std::atof(argv[i + 1]));
    } else if (flag == "--padding") {
      options.padding = std::atoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "ms_font_bake: unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  std::string error;
  const auto ttf = engine::ReadFileBytes(input, &error);
  if (!ttf) {
    std::fprintf(stderr, "ms_font_bake: %s\n", error.c_str());
    return 1;
  }
  const auto atlas = engine::BakeFontAtlas(*ttf, input, options, &error);
  if (!atlas) {
    std::fprintf(stderr, "ms_font_bake: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes = engine::SerializeFontAtlas(*atlas);
  if (!engine::WriteFileBytes(output, bytes, &error)) {
    std::fprintf(stderr, "ms_font_bake: %s\n", error.c_str());
    return 1;
  }
  std::printf("ms_font_bake: %s: %zu glyphs, %zu kerning pairs, %dx%d atlas, %zu bytes\n",
              output.c_str(), atlas->glyphs.size(), atlas->kerning.size(), atlas->width,
              atlas->height, bytes.size());
  return 0;
}
