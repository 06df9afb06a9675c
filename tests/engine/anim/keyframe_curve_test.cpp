#include "engine/anim/keyframe_curve.h"
#include "tests/support/case_name.h"

#include <array>

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(KeyframeCurveTest, HermiteUsesLeftOutAndRightInTangentsScaledBySegmentDuration) {
  // The left key's in-tangent and the right key's out-tangent must not matter.
  const Keyframe flatStart{0.0f, 0.0f, 100.0f, 0.0f};
  const Keyframe flatEnd{1.0f, 1.0f, 0.0f, -100.0f};
  const KeyframeCurve smooth({flatStart, flatEnd});
  // Either outer tangent leaking into the segment would add 0.125 * 100 = 12.5 here.
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3

  // Over a 2 s segment a slope of 2/s at the left key lifts the middle by
  // h10(0.5) * duration * slope = 0.125 * 2 * 2.
  const KeyframeCurve leftSlope({{0.0f, 0.0f, -7.0f, 2.0f}, {2.0f, 0.0f, 0.0f, 9.0f}});
  EXPECT_FLOAT_EQ(leftSlope.Evaluate(1.0f), 0.5f);
  const KeyframeCurve rightSlope({{0.0f, 0.0f, -7.0f, 0.0f}, {2.0f, 0.0f, 2.0f, 9.0f}});
  // An in-tangent at the right key pulls the other way: h11(0.5) * duration * slope = -0.125 * 2 *
  // 2.
  EXPECT_FLOAT_EQ(rightSlope.Evaluate(1.0f), -0.5f);
}

// Segments of every length, wherever they start, with slopes at both ends: at quarter
// fractions every product is exact, so the values are exact.
struct SegmentCase {
  float start;
  float duration;
  float fraction;
  float expected;
};

void PrintTo(const SegmentCase& c, std::ostream* out) {
  *out << "[" << c.start << ", +" << c.duration << "] at " << c.fraction;
}

class KeyframeCurveSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(KeyframeCurveSegmentTest, HermiteAtAFractionOfTheSegment) {
  const SegmentCase c = GetParam();
  // From 4 (leaving at 2/s) to 8 (arriving at -4/s), after a flat lead-in key, so that the
  // segment is the curve's second.
  const KeyframeCurve curve({{c.start - 5.0f, 4.0f, 0.0f, 0.0f},
                             {c.start, 4.0f, 0.0f, 2.0f / c.duration},
                             {c.start + c.duration, 8.0f, -4.0f / c.duration, 0.0f}});
  EXPECT_EQ(curve.Evaluate(c.start + c.fraction * c.duration), c.expected);
}

// With the slopes scaled by the duration, every segment has the same shape: 4 + 2 h10 +
// 4 h01 - 4 h11 ... exactly 5.09375, 6.75, 8.03125 at a quarter, a half, three quarters.
INSTANTIATE_TEST_SUITE_P(Segments, KeyframeCurveSegmentTest,
                         ::testing::Values(SegmentCase{0.0f, 1.0f, 0.25f, 5.09375f},
                                           SegmentCase{2.0f, 1.0f, 0.25f, 5.09375f},
                                           SegmentCase{2.0f, 1.0f, 0.5f, 6.75f},
                                           SegmentCase{2.0f, 1.0f, 0.75f, 8.03125f},
                                           SegmentCase{-1.5f, 1.0f, 0.75f, 8.03125f},
                                           SegmentCase{2.0f, 2.0f, 0.25f, 5.09375f},
                                           SegmentCase{-1.5f, 0.5f, 0.5f, 6.75f},
                                           SegmentCase{8.0f, 4.0f, 0.75f, 8.03125f}),
                         [](const auto& info) {
                           const SegmentCase& c = info.param;
                           return test_support::IndexedCaseName(
                               info, "length " + ::testing::PrintToString(c.duration) + " at " +
                                         ::testing::PrintToString(c.fraction));
                         });

TEST(KeyframeCurveTest, LinearCurveIsExactlyLinear) {
  const KeyframeCurve unit = KeyframeCurve::Linear({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // Compared without tolerance. With both tangents equal to the slope 1 the cubic terms cancel: at
  // 0.25 they give 0.15625 + 0.140625 - 0.046875 = 0.25.
  EXPECT_EQ(unit.Evaluate(0.25f), 0.25f);
  EXPECT_EQ(unit.Evaluate(0.5f), 0.5f);

  const KeyframeCurve tent = KeyframeCurve::Linear({{0.0f, 0.0f}, {1.0f, 2.0f}, {3.0f, 0.0f}});
  EXPECT_FLOAT_EQ(tent.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(tent.Evaluate(1.0f), 2.0f);
  EXPECT_FLOAT_EQ(tent.Evaluate(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(tent.Evaluate(2.5f), 0.5f);
  // The middle key keeps a different slope on each side, (2 - 0) / 1 and (0 - 2) / 2, which is
  // what keeps the corner sharp.
  EXPECT_EQ(tent.Keys()[1].inTangent, 2.0f);
  EXPECT_EQ(tent.Keys()[1].outTangent, -1.0f);
}

TEST(KeyframeCurveTest, TimesExactlyOnKeysGiveTheKeyValues) {
  // Steep tangents make any off-by-one segment choice visible.
  const KeyframeCurve curve(
      {{0.0f, 3.0f, 0.0f, 50.0f}, {1.0f, -2.0f, -40.0f, 30.0f}, {2.5f, 7.0f, 20.0f, 0.0f}},
      WrapMode::Repeat, WrapMode::Repeat);
  EXPECT_EQ(curve.Evaluate(0.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), -2.0f);
  // The end time still belongs to the keyed range: Repeat must not fold it onto the first key,
  // which would give 3.
  EXPECT_EQ(curve.Evaluate(2.5f), 7.0f);
  // One whole period past the end lands on the first key.
  EXPECT_EQ(curve.Evaluate(5.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(3.5f), -2.0f);
}

struct WrapCase {
  WrapMode pre;
  WrapMode post;
  float time;
  float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrapCase; failures then show the modes and time instead of raw bytes.
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << WrapModeName(c.pre) << "/" << WrapModeName(c.post) << " at " << c.time;
}

class KeyframeCurveWrapTest : public ::testing::TestWithParam<WrapCase> {};

// value = t - 1 on the keyed range [1, 3].
TEST_P(KeyframeCurveWrapTest, MapsTimesOutsideTheKeys) {
  const WrapCase& c = GetParam();
  const KeyframeCurve curve = KeyframeCurve::Linear({{1.0f, 0.0f}, {3.0f, 2.0f}}, c.pre, c.post);
  EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << "t = " << c.time;
}

constexpr WrapMode kHold = WrapMode::Hold;
constexpr WrapMode kRepeat = WrapMode::Repeat;
constexpr WrapMode kPingPong = WrapMode::PingPong;

// The range starts at 1 and lasts 2. Repeat takes the time since the start modulo 2: 7.5 gives
// 6.5, then 0.5; before the start the remainder is brought up to positive, so -2.25 gives -3.25,
// then 0.75. PingPong works modulo 4 and mirrors the second half: 3.5 gives 2.5, then 4 - 2.5 =
// 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyframeCurveWrapTest,
    ::testing::Values(
        WrapCase{kHold, kHold, -10.0f, 0.0f}, WrapCase{kHold, kHold, 0.999f, 0.0f},
        WrapCase{kHold, kHold, 3.5f, 2.0f}, WrapCase{kHold, kHold, 1e9f, 2.0f},
        // After the end only the post mode counts, before the start only the pre mode.
        WrapCase{kHold, kRepeat, 4.0f, 1.0f}, WrapCase{kHold, kRepeat, 5.0f, 0.0f},
        WrapCase{kHold, kRepeat, 7.5f, 0.5f}, WrapCase{kHold, kRepeat, 0.0f, 0.0f},
        WrapCase{kRepeat, kHold, 0.5f, 1.5f}, WrapCase{kRepeat, kHold, -1.0f, 0.0f},
        WrapCase{kRepeat, kHold, -2.25f, 0.75f}, WrapCase{kRepeat, kHold, 4.0f, 2.0f},
        WrapCase{kHold, kPingPong, 3.5f, 1.5f}, WrapCase{kHold, kPingPong, 5.0f, 0.0f},
        WrapCase{kHold, kPingPong, 5.5f, 0.5f}, WrapCase{kHold, kPingPong, 7.0f, 2.0f},
        WrapCase{kPingPong, kHold, 0.5f, 0.5f}, WrapCase{kPingPong, kHold, -1.0f, 2.0f},
        WrapCase{kPingPong, kHold, -2.5f, 0.5f},
        // Mixed modes: each side keeps its own.
        WrapCase{kPingPong, kRepeat, 0.5f, 0.5f}, WrapCase{kPingPong, kRepeat, 3.5f, 0.5f},
        WrapCase{kRepeat, kPingPong, 0.5f, 1.5f}, WrapCase{kRepeat, kPingPong, 3.5f, 1.5f}),
    [](const auto& info) {
      // The names are picked by the enum's integer value, so both arrays must list them in the
      // order WrapMode declares its modes.
      return test_support::IndexedCaseName(
          info,
          std::string(std::array{"Hold", "Repeat", "PingPong"}[static_cast<int>(info.param.pre)]) +
              " " + std::array{"Hold", "Repeat", "PingPong"}[static_cast<int>(info.param.post)] +
              " at " + ::testing::PrintToString(info.param.time));
    });

TEST(KeyframeCurveTest, SingleKeyIsConstantAndNoKeyIsEmpty) {
  const KeyframeCurve one({{2.0f, 4.0f, 9.0f, 9.0f}}, kRepeat, kPingPong);
  // One key spans no time, so there is no period to wrap by; neither the modes nor the tangents of
  // 9 may affect the value.
  for (float t : {-5.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 4.0f);
  EXPECT_EQ(KeyframeCurve::Constant(-3.0f).Evaluate(7.0f), -3.0f);
  EXPECT_FALSE(one.Empty());

  const KeyframeCurve none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.Evaluate(1.0f), 0.0f);
}

TEST(KeyframeCurveTest, KeysStayOrderedAndARepeatedTimeReplacesTheKey) {
  KeyframeCurve curve({{2.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}});
  curve.AddKey({1.0f, 11.0f});
  curve.AddKey({-1.0f, -10.0f});
  // Three keys given out of order plus two additions make four, because the second key at time 1
  // replaces the value 10 with 11.
  ASSERT_EQ(curve.Keys().size(), 4u);
  EXPECT_EQ(curve.Keys()[0], (Keyframe{-1.0f, -10.0f}));
  EXPECT_EQ(curve.Keys()[2], (Keyframe{1.0f, 11.0f}));
  EXPECT_EQ(curve.StartTime(), -1.0f);
  EXPECT_EQ(curve.EndTime(), 2.0f);
}

TEST(KeyframeCurveTest, NonFiniteTimesGiveFiniteValues) {
  const KeyframeCurve curve =
      KeyframeCurve::Linear({{0.0f, 1.0f}, {1.0f, 2.0f}}, kRepeat, kPingPong);
  // Repeat and PingPong are the modes at risk, since the remainder of an infinite time is NaN.
  // Only finiteness is promised here, not a particular value.
  for (float t : {NAN, INFINITY, -INFINITY}) EXPECT_TRUE(std::isfinite(curve.Evaluate(t)));
}

}  // namespace
}  // namespace engine
