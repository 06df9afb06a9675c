#pragma once
#include <cstdint>
#include <limits>

// a x b in 32-bit signed arithmetic, held at the limits instead of wrapping around.
constexpr int32_t SaturatingMultiply(int32_t a, int32_t b) {
  const int64_t product = int64_t{a} * int64_t{b};
  if (product > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (product < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(product);
}
