/*
 * Converts between encoded image bytes and RGBA pixels, from memory to memory, with stb's file
 * access compiled out. Both directions report failure through an empty result, and only decoding
 * can give a reason.
 */
#include "engine/render/rgba_image.h"

// stb implementations are static to this file so that other parts of the program may embed
// their own copies without duplicate symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes,
                                     std::string_view sourceName, std::string* error) {
  // stb takes the length as an int, so larger inputs must be refused before the cast below.
  if (bytes.empty() || bytes.size() > 0x7fffffffu) {
    if (error)
      *error = std::string(sourceName) + ": not an image (" +
               (bytes.empty() ? "empty file" : "file too large") + ")";
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 makes stb expand any source to RGBA; channels receives the file's own count and is
  // not used.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (pixels == nullptr) {
    if (error)
      *error = std::string(sourceName) + ": cannot decode image (" + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  RgbaImage image;
  image.width = width;
  image.height = height;
  // The cast comes first so that the product is computed in size_t, not int.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  // stb gets a pointer without a length, so the buffer must match the dimensions: 2 by 3 pixels
  // need exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return out;
  }
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  const int ok = stbi_write_png_to_func(append, &out, image.width, image.height, 4,
                                        image.rgba.data(), image.width * 4);
  if (!ok) out.clear();
  return out;
}

}  // namespace engine
