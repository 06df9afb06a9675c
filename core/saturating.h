#pragma once
// 32-bit signed arithmetic held at the limits instead of wrapping around: the reward, the
// money and the level number never overflow into a negative or a small number.
#include <cstdint>
#include <limits>

constexpr int32_t SaturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// a + b, held at the limits.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
  return SaturateToInt32(int64_t{a} + int64_t{b});
}

// a x b, held at the limits.
constexpr int32_t SaturatingMultiply(int32_t a, int32_t b) {
  return SaturateToInt32(int64_t{a} * int64_t{b});
}
