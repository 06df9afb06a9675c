/*
 * Turns a font atlas into a flat little-endian byte stream and back, and loads one from disk.
 * Writer appends fields and Reader consumes them in the same order, so a change to the field order
 * on one side has to be made on the other too. Parsing goes front to back: magic, sizes, metrics,
 * glyphs, kerning, distances, then the sort order, and the first check that fails ends it with no
 * atlas. Loading looks at the magic to choose between parsing and baking.
 */
#include "engine/render/font_atlas_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/file_bytes.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'M', 'S', 'F', 'O', 'N', 'T', '1', '\0'};
// Keeps width * height at or below 67,108,864, which fits even a 32-bit size_t.
constexpr std::uint32_t kMaxSide = 8192;
// Caps what the tables may allocate before their bytes are known to be present; a raw u32 count
// could ask for over four billion entries.
constexpr std::uint32_t kMaxEntries = 1u << 20;

class Writer {
 public:
  void U32(std::uint32_t v) {
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  std::vector<std::uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t& v) {
    // at_ must not pass the end, or this unsigned subtraction would wrap and let the read through.
    if (bytes_.size() - at_ < 4) return false;
    v = 0;
    // The cast comes before the shift because a plain uint8_t would promote to signed int, which a
    // shift by 24 can overflow.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v = 0;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    // NaN and infinity count as failures too, although their four bytes are already consumed.
    return std::isfinite(f);
  }
  std::size_t Remaining() const { return bytes_.size() - at_; }
  // Does no bounds check: the caller must make sure that n is at most Remaining().
  std::span<const std::uint8_t> Take(std::size_t n) {
    const auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }
  std::size_t Offset() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

bool IsFontAtlasFile(std::span<const std::uint8_t> bytes) {
  // The size test runs first so that memcmp does not read past a short input.
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

// Writes the atlas as it stands. ParseFontAtlas accepts the result only if the tables are sorted,
// the floats finite and the distances exactly width * height bytes.
std::vector<std::uint8_t> SerializeFontAtlas(const FontAtlas& atlas) {
  Writer w;
  w.bytes.assign(kMagic, kMagic + sizeof kMagic);
  w.U32(static_cast<std::uint32_t>(atlas.width));
  w.U32(static_cast<std::uint32_t>(atlas.height));
  w.U32(static_cast<std::uint32_t>(atlas.glyphs.size()));
  w.U32(static_cast<std::uint32_t>(atlas.kerning.size()));
  for (float f : {atlas.ascent, atlas.descent, atlas.lineGap, atlas.solidU, atlas.solidV}) w.F32(f);
  for (const Glyph& g : atlas.glyphs) {
    w.U32(static_cast<std::uint32_t>(g.codepoint));
    for (float f : {g.advance, g.left, g.bottom, g.right, g.top, g.u0, g.v0, g.u1, g.v1}) w.F32(f);
  }
  for (const KerningPair& k : atlas.kerning) {
    w.U32(static_cast<std::uint32_t>(k.first));
    w.U32(static_cast<std::uint32_t>(k.second));
    w.F32(k.adjust);
  }
  w.bytes.insert(w.bytes.end(), atlas.distance.begin(), atlas.distance.end());
  // A member is not moved implicitly on return, so without std::move the whole buffer would be
  // copied.
  return std::move(w.bytes);
}

std::optional<FontAtlas> ParseFontAtlas(std::span<const std::uint8_t> bytes,
                                        std::string_view sourceName, std::string* error) {
  Reader r(bytes);
  // Reports the read position at the moment of failure, which lies after a non-finite value but
  // before a truncated one. A null `error` is allowed here.
  auto fail = [&](const std::string& why) -> std::optional<FontAtlas> {
    if (error)
      *error =
          std::string(sourceName) + ": " + why + " (at byte " + std::to_string(r.Offset()) + ")";
    return std::nullopt;
  };
  if (!IsFontAtlasFile(bytes)) return fail("not a font atlas file (bad magic)");
  r.Take(sizeof kMagic);
  std::uint32_t width = 0, height = 0, glyphs = 0, pairs = 0;
  if (!r.U32(width) || !r.U32(height) || !r.U32(glyphs) || !r.U32(pairs))
    return fail("truncated header");
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return fail("bad atlas size");
  if (glyphs > kMaxEntries || pairs > kMaxEntries) return fail("too many glyphs or kerning pairs");
  FontAtlas atlas;
  atlas.width = static_cast<int>(width);
  atlas.height = static_cast<int>(height);
  for (float* f : {&atlas.ascent, &atlas.descent, &atlas.lineGap, &atlas.solidU, &atlas.solidV}) {
    if (!r.F32(*f)) return fail("truncated or non-finite metrics");
  }
  atlas.glyphs.resize(glyphs);
  for (Glyph& g : atlas.glyphs) {
    std::uint32_t codepoint = 0;
    if (!r.U32(codepoint)) return fail("truncated glyph table");
    g.codepoint = codepoint;
    for (float* f :
         {&g.advance, &g.left, &g.bottom, &g.right, &g.top, &g.u0, &g.v0, &g.u1, &g.v1}) {
      if (!r.F32(*f)) return fail("truncated or non-finite glyph");
    }
  }
  atlas.kerning.resize(pairs);
  for (KerningPair& k : atlas.kerning) {
    std::uint32_t first = 0, second = 0;
    if (!r.U32(first) || !r.U32(second) || !r.F32(k.adjust)) return fail("truncated kerning table");
    k.first = first;
    k.second = second;
  }
  // Widening one factor first makes the product a size_t.
  const std::size_t texels = static_cast<std::size_t>(width) * height;
  // Equality rejects trailing bytes as well as missing ones: a 4 x 4 atlas needs exactly 16 bytes
  // here.
  if (r.Remaining() != texels) return fail("distance data is not width * height bytes");
  const auto distance = r.Take(texels);
  atlas.distance.assign(distance.begin(), distance.end());
  // Equal neighbours pass, so duplicate code points are accepted.
  const bool glyphsSorted =
      std::is_sorted(atlas.glyphs.begin(), atlas.glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
  // Orders by first, then by second: (65, 90) comes before (66, 10).
  const bool pairsSorted = std::is_sorted(
      atlas.kerning.begin(), atlas.kerning.end(), [](const KerningPair& a, const KerningPair& b) {
        return std::pair{a.first, a.second} < std::pair{b.first, b.second};
      });
  if (!glyphsSorted || !pairsSorted) return fail("glyphs or kerning pairs out of order");
  return atlas;
}

std::optional<FontAtlas> LoadFontAtlas(const std::string& path, std::string* error) {
  const auto bytes = ReadFileBytes(path, error);
  if (!bytes) return std::nullopt;
  if (IsFontAtlasFile(*bytes)) return ParseFontAtlas(*bytes, path, error);
#ifdef __EMSCRIPTEN__
  // The web bundle ships baked atlases only, so the page carries no baker (7 KB of brotli
  // wasm before the first frame).
  *error = path + ": not a font atlas file (the web build bakes no TrueType font)";
  return std::nullopt;
#else
  return BakeFontAtlas(*bytes, path, FontBakeOptions{}, error);
#endif
}

}  // namespace engine
