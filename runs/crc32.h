#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runs {

// CRC-32 (the reflected polynomial 0xEDB88320, initial and final value 0xFFFFFFFF): the
// check value of "123456789" is 0xCBF43926. `previous` continues an earlier sum, so the
// sum of a text in pieces equals the sum of the whole.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous = 0);
inline uint32_t Crc32(std::string_view text, uint32_t previous = 0) {
  return Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size(), previous);
}

}  // namespace runs
