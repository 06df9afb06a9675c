#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/rgba_image.h"

namespace engine {

class Resources;

// Decoded texels of a sprite: rows from the top of the picture down, 4 bytes (straight
// RGBA) per pixel — the renderer's own image type, so a sprite is drawn without a copy.
using SpritePixels = RgbaImage;

// A picture for the UI, authored as "<path>.png". Loading reads only the PNG header (the
// size); the pixels are decoded on first use by the renderer, so tools and headless runs
// never pay for decoding.
class Sprite {
 public:
  static constexpr std::string_view kAssetKind = "sprite";
  // Null (after one log line naming the file and the reason) when "<path>.png" is missing
  // or is not a PNG file.
  static std::shared_ptr<Sprite> LoadAsset(Resources& resources, const std::string& path);

  const std::string& ResourcePath() const { return resource_path_; }
  const std::filesystem::path& File() const { return file_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The decoded pixels, decoded at the first call; null (after one log line) when the
  // file cannot be read or decoded any more. Not thread-safe: main thread only.
  const SpritePixels* Pixels() const;

 private:
  std::string resource_path_;
  std::filesystem::path file_;
  int width_ = 0;
  int height_ = 0;
  mutable bool decode_tried_ = false;
  mutable std::unique_ptr<SpritePixels> pixels_;
};

// The size in a PNG file's header (signature, then the IHDR chunk); false with `error`
// set when the bytes do not start a PNG file.
bool ReadPngSize(const std::vector<uint8_t>& header, int& width, int& height, std::string& error);

}  // namespace engine
