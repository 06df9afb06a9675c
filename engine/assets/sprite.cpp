/*
 * Loads PNG pictures in two stages. Loading locates the file and reads at most its first 24 bytes,
 * which give the size and turn away data that does not start as a PNG. The texels come later: the
 * first request for them reads the whole file by the path kept at load time and caches the result,
 * so the file must still be there then.
 */
#include "engine/assets/sprite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/assets/png_decode.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
constexpr size_t kPngHeaderBytes = 24;

// Widening each byte before the shift keeps a top byte of 0x80 or more out of signed int. The
// caller makes sure that at + 3 is inside; bytes 0, 0, 1, 0 give 256.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
}

std::vector<uint8_t> ReadPrefix(const std::filesystem::path& file, size_t count) {
  std::vector<uint8_t> bytes(count);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                           &std::fclose);
  // A file that does not open gives no bytes and a short one fewer than count, so ReadPngSize
  // refuses both by length.
  bytes.resize(in ? std::fread(bytes.data(), 1, count, in.get()) : 0);
  return bytes;
}

}  // namespace

bool ReadPngSize(const std::vector<uint8_t>& header, int& width, int& height, std::string& error) {
  if (header.size() < kPngHeaderBytes) {
    error = "too short for a PNG header (" + std::to_string(header.size()) + " bytes)";
    return false;
  }
  if (!std::equal(kPngSignature.begin(), kPngSignature.end(), header.begin())) {
    error = "not a PNG file (bad signature)";
    return false;
  }
  if (BigEndian32(header, 8) != 13 || header[12] != 'I' || header[13] != 'H' || header[14] != 'D' ||
      header[15] != 'R') {
    error = "not a PNG file (the first chunk is not IHDR)";
    return false;
  }
  const uint32_t w = BigEndian32(header, 16);
  const uint32_t h = BigEndian32(header, 20);
  // Compared while still unsigned, so a side of 2^31 or more is refused here and cannot turn
  // negative in the casts below.
  if (w == 0 || h == 0 || w > uint32_t{kMaxPngSide} || h > uint32_t{kMaxPngSide}) {
    error = "unsupported PNG size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::shared_ptr<Sprite> Sprite::LoadAsset(Resources& resources, const std::string& path) {
  const std::optional<std::filesystem::path> file = resources.Locate(path, {".png"});
  if (!file) {
    Log("sprite \"" + path + "\" not found (no " + path + ".png)");
    return nullptr;
  }
  std::string error;
  auto sprite = std::make_shared<Sprite>();
  if (!ReadPngSize(ReadPrefix(*file, kPngHeaderBytes), sprite->width_, sprite->height_, error)) {
    Log(path + ".png: " + error);
    return nullptr;
  }
  sprite->resource_path_ = path;
  sprite->file_ = *file;
  return sprite;
}

const SpritePixels* Sprite::Pixels() const {
  if (decode_tried_) return pixels_.get();
  // Set before the work, so a failure is remembered too: later calls return null without reading
  // or logging again.
  decode_tried_ = true;
  std::string text, why_not;
  if (ReadWholeFile(file_, &text, &why_not) != FileReadStatus::Ok) {
    Log(resource_path_ + ".png: cannot be read any more");
    return nullptr;
  }
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  auto pixels = std::make_unique<SpritePixels>();
  std::string error;
  if (!DecodePng(bytes, *pixels, error)) {
    Log(resource_path_ + ".png: " + error);
    return nullptr;
  }
  pixels_ = std::move(pixels);
  return pixels_.get();
}

}  // namespace engine
