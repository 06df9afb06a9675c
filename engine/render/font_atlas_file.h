#pragma once
// A baked font atlas as a file, so that the web bundle ships a small atlas instead of a
// TrueType font and no host bakes glyphs at start-up.
//
// Format (little-endian): "MSFONT1\0"; u32 width, height, glyph count, kerning count;
// f32 ascent, descent, line gap, solid u, solid v; per glyph u32 code point and f32 advance,
// left, bottom, right, top, u0, v0, u1, v1; per kerning pair u32 first, second, f32 adjust;
// then width * height distance bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font_atlas.h"

namespace engine {

std::vector<std::uint8_t> SerializeFontAtlas(const FontAtlas& atlas);

// Empty, with *error naming `sourceName` and what is wrong, for anything but a well-formed
// atlas file (glyphs and kerning pairs must be sorted, coordinates finite, sizes consistent).
std::optional<FontAtlas> ParseFontAtlas(std::span<const std::uint8_t> bytes,
                                        std::string_view sourceName, std::string* error);

// True when the bytes start like an atlas file (rather than a TrueType font).
bool IsFontAtlasFile(std::span<const std::uint8_t> bytes);

// Reads `path` as an atlas file, or bakes it with default options when it is a TrueType font.
std::optional<FontAtlas> LoadFontAtlas(const std::string& path, std::string* error);

}  // namespace engine
