#pragma once
// The one seedable random source of a run. Every value is derived here from the raw
// 64-bit output of std::mt19937_64 (whose sequence the C++ standard fixes), never through
// std::uniform_*_distribution (whose output differs between standard libraries), so that a
// seed replays the same run on every platform and compiler.

#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed);

  // Restarts the sequence as if newly constructed with `seed`.
  void Seed(uint64_t seed);
  uint64_t InitialSeed() const { return seed_; }

  // The next raw 64 bits.
  uint64_t NextBits();

  // Uniform over min <= r < max, without modulo bias; min when max <= min.
  int RandomInt(int min, int max);

  // Uniform over [min, max], never outside (both ends may occur through rounding). With
  // max < min the result lies between them just the same; a non-finite bound gives min.
  float RandomFloat(float min, float max);

 private:
  uint64_t seed_ = 0;
  std::mt19937_64 engine_;
};

}  // namespace engine
