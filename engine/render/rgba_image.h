#pragma once
// An RGBA image in memory, decoded from or encoded as PNG.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Rows run from the top of the picture down; 4 bytes per pixel, straight alpha.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes PNG (or any format stb_image reads) to RGBA. On failure returns empty and sets *error
// to a message naming `sourceName` and the reason.
std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes,
                                     std::string_view sourceName, std::string* error);

// PNG bytes of `image`; empty when the image is empty or inconsistent.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

}  // namespace engine
