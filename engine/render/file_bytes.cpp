/*
 * Moves whole files between disk and memory through C stdio in binary mode. Both functions return
 * failure instead of throwing on a file error, and fill the error text only when the caller passed
 * a non-null pointer.
 */
#include "engine/render/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error) *error = path + ": cannot open for writing (" + std::strerror(errno) + ")";
    return false;
  }
  // Buffered bytes may reach the disk only in fclose, so its result counts as much as the number
  // written.
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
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
  // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
  // before fclose. An empty file yields an empty vector, not nullopt.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    if (error) *error = path + ": read failed";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
