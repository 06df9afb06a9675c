#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage;
using SpritePixels = RgbaImage;

// The widest and tallest picture taken: a texture every phone's GPU can hold, and no more
// than 256 MB of pixels however the file claims its size.
inline constexpr int kMaxPngSide = 8192;

// Decodes PNG bytes to straight RGBA, rows from the top down. False with `error` set (the
// decoder's reason) when the bytes are not a whole PNG picture or the picture is larger than
// kMaxPngSide.
bool DecodePng(const std::vector<uint8_t>& bytes, SpritePixels& out, std::string& error);

}  // namespace engine
