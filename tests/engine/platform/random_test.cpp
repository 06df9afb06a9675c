/*
 * Pins down RandomSource: its exact output for a given seed, the limits of its integer and float
 * ranges, and the rough evenness of its values. Each test builds its own source from a fixed seed,
 * so a result is the same on every run and a failure means the derivation changed. Integer ranges
 * exclude their upper bound, while the float tests accept a value equal to it.
 */
#include "engine/platform/random.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Replays depend on these exact values: a change to how values are derived from the raw
// bits must be deliberate (and breaks recorded runs).
TEST(RandomSourceTest, SeedGivesTheSameValuesEverywhere) {
  RandomSource random(42);
  std::vector<int> ints;
  // Draws share one sequence, so the two floats checked below depend on these five integers having
  // been drawn first.
  for (int i = 0; i < 5; ++i) ints.push_back(random.RandomInt(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{6, 24, 50, 62, 81}));
  EXPECT_FLOAT_EQ(random.RandomFloat(0.0f, 1.0f), 0.0940683112f);
  EXPECT_FLOAT_EQ(random.RandomFloat(0.0f, 1.0f), 0.574570298f);
}

// The standard fixes this value for the generator underneath.
TEST(RandomSourceTest, RawBitsFollowTheStandardSequence) {
  // 5489 is the default seed of std::mt19937_64, and the expected number is its 10000th output, so
  // the loop keeps only the last draw.
  RandomSource random(5489);
  uint64_t bits = 0;
  for (int i = 0; i < 10000; ++i) bits = random.NextBits();
  EXPECT_EQ(bits, 9981545732273789042ull);
}

TEST(RandomSourceTest, ReseedingReplaysTheSequence) {
  RandomSource random(7);
  std::vector<float> first;
  for (int i = 0; i < 20; ++i) first.push_back(random.RandomFloat(-3.0f, 3.0f));
  // Seeding again must drop all progress: the next 20 draws have to equal the first 20 exactly,
  // not just closely.
  random.Seed(7);
  std::vector<float> again;
  for (int i = 0; i < 20; ++i) again.push_back(random.RandomFloat(-3.0f, 3.0f));
  EXPECT_EQ(first, again);
  EXPECT_EQ(random.InitialSeed(), 7u);

  RandomSource other(8);
  std::vector<float> different;
  for (int i = 0; i < 20; ++i) different.push_back(other.RandomFloat(-3.0f, 3.0f));
  EXPECT_NE(first, different);
}

// The expected ends follow from the excluded maximum: -5 to 5 yields -5 through 4. An empty or
// reversed range yields its minimum, so 3 to 3 gives 3, and 5 to 2 gives 5.
struct IntRange {
  int min;
  int max;
  int expected_low;   // the smallest value that must come out
  int expected_high;  // the largest value that must come out
};

class RandomIntRangeTest : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRangeTest, StaysInsideAndReachesBothEnds) {
  const IntRange range = GetParam();
  RandomSource random(1);
  // Both start at the opposite extreme, so the first draw replaces them whatever its value.
  int low = std::numeric_limits<int>::max();
  int high = std::numeric_limits<int>::min();
  // The widest range here has ten values, so 2000 draws leave ample room to meet both ends, and
  // the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 2000; ++i) {
    const int value = random.RandomInt(range.min, range.max);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_EQ(low, range.expected_low);
  EXPECT_EQ(high, range.expected_high);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RandomIntRangeTest,
    ::testing::Values(IntRange{0, 1, 0, 0}, IntRange{0, 2, 0, 1}, IntRange{-5, 5, -5, 4},
                      IntRange{3, 3, 3, 3}, IntRange{5, 2, 5, 5},
                      IntRange{std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max(),
                               std::numeric_limits<int>::max() - 1,
                               std::numeric_limits<int>::max() - 1}),
    [](const auto& info) {
      return test_support::IndexedCaseName(
          info, std::to_string(info.param.min) + " to " + std::to_string(info.param.max));
    });

// The width of this range is 4294967295, which does not fit in an int, so computing max - min in
// int would overflow. Seeing both signs shows that the draws are not stuck in one half.
TEST(RandomSourceTest, FullIntRangeStaysBelowMax) {
  RandomSource random(3);
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 1000; ++i) {
    const int value =
        random.RandomInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(value, std::numeric_limits<int>::max());
    negative = negative || value < 0;
    positive = positive || value > 0;
  }
  EXPECT_TRUE(negative && positive);
}

struct FloatRange {
  float min;
  float max;
};

class RandomFloatRangeTest : public ::testing::TestWithParam<FloatRange> {};

TEST_P(RandomFloatRangeTest, NeverLeavesTheRange) {
  const FloatRange range = GetParam();
  // The bounds may come reversed, as in 2 to 1, so they are put in order before the checks.
  const float lo = std::min(range.min, range.max);
  const float hi = std::max(range.min, range.max);
  RandomSource random(11);
  for (int i = 0; i < 5000; ++i) {
    const float value = random.RandomFloat(range.min, range.max);
    ASSERT_GE(value, lo);
    ASSERT_LE(value, hi);
  }
}

// The harder cases are two neighbouring floats with nothing between them, a span from lowest to
// highest float whose width overflows to infinity, and bounds 60 orders of magnitude apart, where
// rounding could push a result past an end.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRangeTest,
                         ::testing::Values(FloatRange{0.0f, 360.0f}, FloatRange{0.0f, 1.0f},
                                           FloatRange{-1.0f, 1.0f}, FloatRange{5.0f, 5.0f},
                                           FloatRange{2.0f, 1.0f},
                                           FloatRange{1.0f, std::nextafter(1.0f, 2.0f)},
                                           FloatRange{-std::numeric_limits<float>::max(),
                                                      std::numeric_limits<float>::max()},
                                           FloatRange{1e-30f, 1e30f}),
                         [](const auto& info) {
                           return test_support::IndexedCaseName(
                               info, ::testing::PrintToString(info.param.min) + " to " +
                                         ::testing::PrintToString(info.param.max));
                         });

// The minimum comes back even when it is itself the infinite bound, and no NaN may result.
TEST(RandomSourceTest, NonFiniteBoundGivesMin) {
  RandomSource random(1);
  EXPECT_EQ(random.RandomFloat(2.0f, std::numeric_limits<float>::infinity()), 2.0f);
  EXPECT_EQ(random.RandomFloat(-std::numeric_limits<float>::infinity(), 1.0f),
            -std::numeric_limits<float>::infinity());
}

// Fixed seed, so the counts are fixed too: the bounds catch a skewed derivation (such as a
// range off by one or a modulo of too few bits), not chance.
TEST(RandomSourceTest, IntegersAreRoughlyUniform) {
  RandomSource random(2024);
  std::array<int, 10> counts = {};
  constexpr int kDraws = 100000;
  // The excluded upper bound keeps the index within 0 to 9, the size of the array.
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(random.RandomInt(0, 10))];
  // Each value is expected 10000 times, give or take 1000.
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
}

TEST(RandomSourceTest, FloatsAreRoughlyUniform) {
  RandomSource random(2025);
  std::array<int, 10> counts = {};
  double sum = 0.0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.RandomFloat(0.0f, 1.0f);
    sum += value;
    // A float that rounds up to 1.0 would give index 10, so it is counted in the last bucket
    // instead.
    ++counts[std::min<size_t>(9, static_cast<size_t>(value * 10.0f))];
  }
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

}  // namespace
}  // namespace engine
