#include "engine/assets/png_decode.h"

#include <limits>

#include "engine/assets/sprite.h"

// A private copy of the decoder, static to this file (as every stb user in the engine
// keeps its own), limited to PNG.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace engine {

bool DecodePng(const std::vector<uint8_t>& bytes, SpritePixels& out, std::string& error) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = "file too large";
    return false;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* texels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (texels == nullptr) {
    error = std::string("cannot decode (") + stbi_failure_reason() + ")";
    return false;
  }
  out.width = width;
  out.height = height;
  out.rgba.assign(texels, texels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  stbi_image_free(texels);
  return true;
}

}  // namespace engine
