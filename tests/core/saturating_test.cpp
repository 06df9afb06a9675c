/*
 * Checks 32-bit addition and multiplication that stop at the nearest limit instead of wrapping,
 * using tables of operands and results.
 */
#include "core/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Case {
  int32_t a, b, result;
};

TEST(Saturating, AddHoldsAtTheThirtyTwoBitLimits) {
  const Case cases[] = {{0, 30, 30},          {1, 1, 2},          {kMax, 1, kMax},
                        {kMax - 5, 10, kMax}, {kMin, -1, kMin},   {kMax, kMin, -1},
                        {-5, 3, -2},          {kMax, kMax, kMax}, {kMin, kMin, kMin}};
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.result) << c.a << "+" << c.b;
}

TEST(Saturating, MultiplyHoldsAtTheThirtyTwoBitLimits) {
  // kMin times -1 is one more than kMax, so it holds at kMax. 65536 times 65536 is 2 to the 32nd,
  // which would wrap to 0.
  const Case cases[] = {{7, 5, 35},           {0, kMax, 0},          {kMax, 2, kMax},
                        {kMax, -2, kMin},     {kMin, -1, kMax},      {kMin, 2, kMin},
                        {65536, 65536, kMax}, {-65536, 65536, kMin}, {-3, -4, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingMultiply(c.a, c.b), c.result) << c.a << "x" << c.b;
  }
}

}  // namespace
