#include "engine/platform/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

RandomSource::RandomSource(uint64_t seed) : seed_(seed), engine_(seed) {}

void RandomSource::Seed(uint64_t seed) {
  seed_ = seed;
  engine_.seed(seed);
}

uint64_t RandomSource::NextBits() {
  return engine_();
}

int RandomSource::RandomInt(int min, int max) {
  if (max <= min) return min;
  // The span fits in 32 bits even for [INT_MIN, INT_MAX).
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Draws below 2^64 mod span are rejected, so every residue is equally likely.
  const uint64_t reject_below = (0 - span) % span;
  uint64_t bits = NextBits();
  while (bits < reject_below) bits = NextBits();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

float RandomSource::RandomFloat(float min, float max) {
  const uint64_t bits = NextBits();
  if (!std::isfinite(min) || !std::isfinite(max)) return min;
  // 53 bits give a double u in [0, 1); the sum is computed in double, where it is exact
  // enough that clamping and rounding to float keeps it inside [min, max].
  const double unit = static_cast<double>(bits >> 11) * 0x1.0p-53;
  // Two statements so that no compiler fuses them into one multiply-add, whose rounding
  // would differ between machines with and without FMA.
  const double offset = (static_cast<double>(max) - static_cast<double>(min)) * unit;
  const double value = static_cast<double>(min) + offset;
  const double lo = std::min<double>(min, max);
  const double hi = std::max<double>(min, max);
  return static_cast<float>(std::clamp(value, lo, hi));
}

}  // namespace engine
