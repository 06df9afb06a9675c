#include "engine/assets/png_decode.h"

#include <algorithm>
#include <initializer_list>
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
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks the chunks before the decoder sees them. A chunk that claims more bytes than the file
// has left is refused here: the decoder would first allocate what the length claims (up to
// 2 GB for a few hundred bytes of file), then fail to read it. And the decoder copies a chunk
// of no bytes into a buffer it has not made yet (memcpy of a null pointer: undefined
// behaviour) when the first image data chunk is empty; an empty IDAT holds nothing, so such
// chunks are left out of *cleaned (which stays empty when there is none).
std::string CheckChunks(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* cleaned) {
  constexpr size_t kSignature = 8;
  constexpr size_t kChunkOverhead = 12;  // length, type, CRC
  cleaned->clear();
  constexpr uint8_t kPng[kSignature] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kSignature || !std::equal(kPng, kPng + kSignature, bytes.begin())) {
    return "";  // the decoder says that it is no PNG
  }
  size_t copied = 0;
  size_t at = kSignature;
  bool ended = false;
  while (!ended) {
    // The decoder would read past the end as zeros, and copy an empty chunk found there.
    if (bytes.size() - at < kChunkOverhead) {
      return "cannot decode (the file ends at byte " + std::to_string(bytes.size()) +
             " before its IEND chunk)";
    }
    const uint32_t length = BigEndian32(bytes.data() + at);
    const auto type = bytes.begin() + static_cast<ptrdiff_t>(at + 4);
    if (length > bytes.size() - at - kChunkOverhead) {
      return "cannot decode (the chunk at byte " + std::to_string(at) + " claims " +
             std::to_string(length) + " bytes, more than the file has left)";
    }
    const std::initializer_list<uint8_t> kData = {'I', 'D', 'A', 'T'};
    const std::initializer_list<uint8_t> kEnd = {'I', 'E', 'N', 'D'};
    if (length == 0 && std::equal(kData.begin(), kData.end(), type)) {
      cleaned->insert(cleaned->end(), bytes.begin() + static_cast<ptrdiff_t>(copied),
                      bytes.begin() + static_cast<ptrdiff_t>(at));
      copied = at + kChunkOverhead;
    }
    at += kChunkOverhead + length;
    ended = std::equal(kEnd.begin(), kEnd.end(), type);
  }
  if (copied > 0) {
    cleaned->insert(cleaned->end(), bytes.begin() + static_cast<ptrdiff_t>(copied), bytes.end());
  }
  return "";
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& given, SpritePixels& out, std::string& error) {
  std::vector<uint8_t> cleaned;
  error = CheckChunks(given, &cleaned);
  if (!error.empty()) return false;
  const std::vector<uint8_t>& bytes = cleaned.empty() ? given : cleaned;
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = "file too large";
    return false;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size first, so that nothing is allocated for a picture that would be refused.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels) == 0) {
    error = std::string("cannot decode (") + stbi_failure_reason() + ")";
    return false;
  }
  if (width > kMaxPngSide || height > kMaxPngSide) {
    error = "too large to load (" + std::to_string(width) + "x" + std::to_string(height) +
            ", at most " + std::to_string(kMaxPngSide) + " a side)";
    return false;
  }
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
