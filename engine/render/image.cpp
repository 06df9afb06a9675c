/*
 * Converts between encoded image bytes and RGBA pixels in memory, and moves whole files between
 * disk and byte vectors. The stb libraries are built without stdio, so decoding and encoding work
 * on memory alone and callers pair them with ReadFileBytes and WriteFileBytes. Failures come back
 * as an empty result or false, with a message where the function takes an error pointer, which may
 * be null.
 */
#include "engine/render/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string_view sourceName,
                                 std::string* error) {
  // The decoder takes its length as an int, so larger inputs are refused before the cast below.
  if (bytes.empty() || bytes.size() > 0x7fffffffu) {
    if (error)
      *error = std::string(sourceName) + ": not an image (" +
               (bytes.empty() ? "empty file" : "file too large") + ")";
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
  // and is not used.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (pixels == nullptr) {
    if (error)
      *error = std::string(sourceName) + ": cannot decode image (" + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  Image image;
  image.width = width;
  image.height = height;
  // Widening the width first makes the whole product std::size_t, so it cannot overflow int.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  // The encoder reads width * height * 4 bytes without knowing the buffer's size, so a mismatch
  // must stop here. An empty vector means failure.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return out;
  }
  // Captures nothing, so that it converts to the C callback; the output vector arrives through
  // `context`.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  const int ok = stbi_write_png_to_func(append, &out, image.width, image.height, 4,
                                        image.rgba.data(), image.width * 4);
  // Drops whatever was appended before the failure.
  if (!ok) out.clear();
  return out;
}

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error) *error = path + ": cannot open for writing (" + std::strerror(errno) + ")";
    return false;
  }
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
  const bool closed = std::fclose(file) == 0;
  if (written != bytes.size() || !closed) {
    if (error) *error = path + ": write failed";
    return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (error) *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[16384];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // fread returns 0 both at the end and on an error; this tells them apart and must run before
  // fclose. An empty file gives an empty vector, not nullopt.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    if (error) *error = path + ": read failed";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
