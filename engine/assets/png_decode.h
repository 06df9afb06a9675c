#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage;
using SpritePixels = RgbaImage;

// Decodes PNG bytes to straight RGBA, rows from the top down. False with `error` set (the
// decoder's reason) when the bytes are not a whole PNG picture.
bool DecodePng(const std::vector<uint8_t>& bytes, SpritePixels& out, std::string& error);

}  // namespace engine
