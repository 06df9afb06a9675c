#pragma once
// Whole files in and out, with error messages that name the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The whole file, or empty with *error set.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::string* error);

// Writes `bytes` to `path` in one go; false with *error set when the file cannot be written.
bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error);

}  // namespace engine
