#include "engine/physics/narrowphase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/closest_points.h"
#include "engine/physics/gjk.h"

namespace engine {
namespace {

Quat AboutY(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
}

// A small generator with the same sequence on every platform.
class Numbers {
 public:
  explicit Numbers(uint32_t seed) : state_(seed) {}
  float Between(float lo, float hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * static_cast<float>(state_ % 1000000u) / 999999.0f;
  }
  Vec3 Point(float extent) {
    const float x = Between(-extent, extent);
    const float y = Between(-extent, extent);
    return Vec3(x, y, Between(-extent, extent));
  }
  Quat Rotation() {
    const Vec3 axis = Point(1.0f) + Vec3(0.0f, 0.0f, 0.01f);
    return glm::angleAxis(Between(0.0f, 6.28f), glm::normalize(axis));
  }

 private:
  uint32_t state_;
};

struct TouchCase {
  std::string name;
  Shape a;
  Shape b;
  Vec3 sweepOfA;
  bool touch;
};

class TouchTable : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchTable, AgreesWithTheGeometry) {
  const TouchCase& c = GetParam();
  ConvexCore a = MakeCore(c.a);
  a.sweep = c.sweepOfA;
  const ConvexCore b = MakeCore(c.b);
  EXPECT_EQ(Touch(a, b), c.touch);
  // The query is symmetric when nothing is swept.
  if (c.sweepOfA == Vec3(0.0f)) {
    EXPECT_EQ(Touch(b, a), c.touch);
  }
}

const ShapeBox kUnitBox{Vec3(0), Vec3(1), Quat(1, 0, 0, 0)};
// A thin gate turned 45 degrees about y: its AABB is much larger than the box.
const ShapeBox kTurnedGate{Vec3(0), Vec3(2.0f, 1.0f, 0.1f), AboutY(45.0f)};

INSTANTIATE_TEST_SUITE_P(
    Shapes, TouchTable,
    ::testing::Values(
        TouchCase{"SpheresApart", ShapeSphere{Vec3(0), 1}, ShapeSphere{Vec3(2.1f, 0, 0), 1},
                  Vec3(0), false},
        TouchCase{"SpheresJustTouching", ShapeSphere{Vec3(0), 1},
                  ShapeSphere{Vec3(0, 1.999f, 0), 1}, Vec3(0), true},
        TouchCase{"SphereNearBoxCornerOutside", ShapeSphere{Vec3(1.6f, 1.6f, 0), 0.8f}, kUnitBox,
                  Vec3(0), false},
        TouchCase{"SphereNearBoxFace", ShapeSphere{Vec3(1.7f, 0.9f, 0), 0.8f}, kUnitBox, Vec3(0),
                  true},
        TouchCase{"SphereInsideBox", ShapeSphere{Vec3(0.2f), 0.1f}, kUnitBox, Vec3(0), true},
        TouchCase{"SphereInTurnedGateAabbButOutsideGate", ShapeSphere{Vec3(1.0f, 0, 1.0f), 0.1f},
                  kTurnedGate, Vec3(0), false},
        TouchCase{"SphereOnTurnedGateDiagonal", ShapeSphere{Vec3(1.0f, 0, -1.0f), 0.1f},
                  kTurnedGate, Vec3(0), true},
        TouchCase{"CapsuleEndReachesBox", ShapeCapsule{Vec3(0, 1.5f, 0), Vec3(0, 3, 0), 0.6f},
                  kUnitBox, Vec3(0), true},
        TouchCase{"CapsuleAboveBox", ShapeCapsule{Vec3(0, 1.7f, 0), Vec3(0, 3, 0), 0.6f}, kUnitBox,
                  Vec3(0), false},
        TouchCase{"CapsuleAcrossTurnedGate", ShapeCapsule{Vec3(-3, 0, 0), Vec3(3, 0, 0), 0.05f},
                  kTurnedGate, Vec3(0), true},
        TouchCase{"CapsulesCrossing", ShapeCapsule{Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f},
                  ShapeCapsule{Vec3(0, 0.15f, -1), Vec3(0, 0.15f, 1), 0.1f}, Vec3(0), true},
        TouchCase{"CapsulesParallelApart", ShapeCapsule{Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f},
                  ShapeCapsule{Vec3(-1, 0.25f, 0), Vec3(1, 0.25f, 0), 0.1f}, Vec3(0), false},
        TouchCase{"BoxesTurnedApart", ShapeBox{Vec3(2.5f, 0, 0), Vec3(1), AboutY(45.0f)}, kUnitBox,
                  Vec3(0), false},
        TouchCase{"BoxesTurnedTouching", ShapeBox{Vec3(2.2f, 0, 0), Vec3(1), AboutY(20.0f)},
                  kUnitBox, Vec3(0), true},
        TouchCase{"SweptSphereThroughThinBox", ShapeSphere{Vec3(0, 0, 2), 0.1f},
                  ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), Quat(1, 0, 0, 0)}, Vec3(0, 0, -4), true},
        TouchCase{"SweptSpherePastThinBox", ShapeSphere{Vec3(1.5f, 0, 2), 0.1f},
                  ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), Quat(1, 0, 0, 0)}, Vec3(0, 0, -4), false},
        TouchCase{"SweptSphereThroughSmallSphere", ShapeSphere{Vec3(0.2f, 0, 3), 0.1f},
                  ShapeSphere{Vec3(0), 0.15f}, Vec3(0, 0, -6), true},
        TouchCase{"SweptCapsuleThroughThinBox",
                  ShapeCapsule{Vec3(-0.3f, 0, 2), Vec3(0.3f, 0, 2), 0.1f},
                  ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), Quat(1, 0, 0, 0)}, Vec3(0, 0, -4), true},
        TouchCase{"SweptCapsuleEndsJustClearOfBox",
                  ShapeCapsule{Vec3(1.15f, 0, 0.5f), Vec3(1.8f, 0, 0.5f), 0.1f},
                  ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), Quat(1, 0, 0, 0)}, Vec3(0, 0, -1), false},
        TouchCase{"SweptCapsuleBesideThinBox",
                  ShapeCapsule{Vec3(1.2f, 0, 2), Vec3(1.8f, 0, 2), 0.1f},
                  ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), Quat(1, 0, 0, 0)}, Vec3(0, 0, -4), false}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return info.param.name; });

// Reference distances from fine sampling of the first shape against a closed-form distance,
// checked against GJK over many random placements. Sampling gives an upper bound; the true
// distance is at most half a sample spacing below it.
float SampledDistanceToBox(const std::vector<Vec3>& samples, const ConvexCore& box) {
  float best = INFINITY;
  for (const Vec3 p : samples) {
    best =
        std::fmin(best, glm::length(p - ClosestPointOnBox(p, box.p0, box.axes, box.halfExtents)));
  }
  return best;
}

// Still segments take the closed form, swept ones GJK; both are checked against sampling, and
// GJK against the closed form.
TEST(DistanceBetween, MatchesSampledDistanceForSegmentsAgainstTurnedBoxes) {
  Numbers numbers(12345u);
  constexpr int kSamples = 40;
  for (int trial = 0; trial < 300; ++trial) {
    ConvexCore box =
        MakeCore(ShapeBox{numbers.Point(1.0f),
                          Vec3(numbers.Between(0.05f, 1.5f), numbers.Between(0.05f, 1.5f),
                               numbers.Between(0.05f, 1.5f)),
                          numbers.Rotation()});
    ConvexCore segment = MakeCore(ShapeCapsule{numbers.Point(3.0f), numbers.Point(3.0f), 0.0f});
    const bool swept = trial % 2 == 1;
    if (swept) segment.sweep = numbers.Point(2.0f);
    std::vector<Vec3> samples;
    for (int i = 0; i <= kSamples; ++i) {
      for (int j = 0; j <= (swept ? kSamples : 0); ++j) {
        const float s = static_cast<float>(i) / kSamples;
        const float t = static_cast<float>(j) / kSamples;
        samples.push_back(glm::mix(segment.p0, segment.p1, s) + segment.sweep * t);
      }
    }
    const float spacing =
        (glm::length(segment.p1 - segment.p0) + glm::length(segment.sweep)) / kSamples;
    const float reference = SampledDistanceToBox(samples, box);
    const CoreDistance found = DistanceBetween(segment, box);
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_LE(found.distance, reference + 1e-3f);
    EXPECT_GE(found.distance, reference - spacing - 1e-3f);
    if (!swept) {
      EXPECT_NEAR(GjkDistance(segment, box).distance, found.distance, 1e-3f);
    }
    // The reported points realise the reported distance and lie on their shapes.
    if (found.distance > 0.0f) {
      EXPECT_NEAR(glm::length(found.pointA - found.pointB), found.distance, 1e-3f);
      const Vec3 onBox = ClosestPointOnBox(found.pointB, box.p0, box.axes, box.halfExtents);
      EXPECT_NEAR(glm::length(onBox - found.pointB), 0.0f, 1e-3f);
    }
  }
}

TEST(GjkDistance, AgreesWithClosedFormsForPointsAndSegments) {
  Numbers numbers(777u);
  for (int trial = 0; trial < 300; ++trial) {
    const ConvexCore p = MakeCore(ShapeCapsule{numbers.Point(2.0f), numbers.Point(2.0f), 0.0f});
    const ConvexCore q = MakeCore(ShapeCapsule{numbers.Point(2.0f), numbers.Point(2.0f), 0.0f});
    const SegmentPair closed = ClosestPointsOfSegments(p.p0, p.p1, q.p0, q.p1);
    const ConvexCore box =
        MakeCore(ShapeBox{numbers.Point(1.0f), Vec3(0.5f, 0.2f, 1.0f), numbers.Rotation()});
    const Vec3 point = numbers.Point(2.0f);
    ConvexCore pointCore = MakeCore(ShapeSphere{point, 0.0f});
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_NEAR(GjkDistance(p, q).distance, glm::length(closed.onFirst - closed.onSecond), 1e-3f);
    EXPECT_NEAR(GjkDistance(pointCore, box).distance,
                glm::length(point - ClosestPointOnBox(point, box.p0, box.axes, box.halfExtents)),
                1e-3f);
  }
}

// The early answers of GjkWithin must agree with the full distance, just inside and just
// outside it, for swept capsules (parallelograms) against turned boxes.
TEST(GjkWithin, AgreesWithTheDistanceOnBothSidesOfIt) {
  Numbers numbers(4242u);
  int decided = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const ConvexCore box =
        MakeCore(ShapeBox{numbers.Point(1.0f), Vec3(0.3f, 1.0f, 0.6f), numbers.Rotation()});
    ConvexCore capsule = MakeCore(ShapeCapsule{numbers.Point(3.0f), numbers.Point(3.0f), 0.0f});
    capsule.sweep = numbers.Point(1.5f);
    const float distance = GjkDistance(capsule, box).distance;
    if (distance < 0.05f) continue;
    ++decided;
    SCOPED_TRACE("trial " + std::to_string(trial) + " distance " + std::to_string(distance));
    EXPECT_TRUE(GjkWithin(capsule, box, distance * 1.02f));
    EXPECT_FALSE(GjkWithin(capsule, box, distance * 0.98f));
  }
  EXPECT_GT(decided, 200);
}

// The quick answer for swimmers against gates and hazards must never differ from Touch, near
// the origin and far along the track, for spheres and capsules, swept or not, grazing or not;
// and it must settle most pairs, or it is no use.
TEST(QuickTouchWithStillBox, AnswersOnlyWhatTouchAnswers) {
  Numbers numbers(9091u);
  int answered = 0;
  int touching = 0;
  constexpr int kTrials = 4000;
  for (int trial = 0; trial < kTrials; ++trial) {
    const Vec3 along(0.0f, 0.0f, trial % 4 == 3 ? 90000.0f : 0.0f);
    const bool turned = trial % 3 != 0;
    const ConvexCore box =
        MakeCore(ShapeBox{along + numbers.Point(0.5f),
                          Vec3(numbers.Between(0.05f, 2.0f), numbers.Between(0.05f, 2.0f),
                               numbers.Between(0.05f, 0.5f)),
                          turned ? numbers.Rotation() : Quat(1, 0, 0, 0)});
    const float radius = trial % 10 == 0 ? 0.0f : numbers.Between(0.001f, 0.5f);
    const Vec3 at = along + numbers.Point(1.5f);
    ConvexCore swimmer = trial % 2 == 0
                             ? MakeCore(ShapeSphere{at, radius})
                             : MakeCore(CapsuleFromAxis(at, numbers.Point(1.0f) + Vec3(0, 0.01f, 0),
                                                        numbers.Between(0.0f, 0.4f), radius));
    if (trial % 5 != 0) swimmer.sweep = numbers.Point(trial % 7 == 0 ? 3.0f : 0.3f);
    const int quick = QuickTouchWithStillBox(swimmer, box);
    const bool touch = Touch(swimmer, box);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_TRUE(quick == -1 || quick == (touch ? 1 : 0)) << "quick " << quick;
    answered += quick >= 0 ? 1 : 0;
    touching += touch ? 1 : 0;
  }
  EXPECT_GT(answered, kTrials * 8 / 10);
  EXPECT_GT(touching, kTrials / 5);
}

// Just inside and just outside the reach the quick answer leaves the call to Touch.
TEST(QuickTouchWithStillBox, LeavesGrazingPairsToTouch) {
  const ConvexCore gate = MakeCore(ShapeBox{Vec3(0, 0, 10), Vec3(2, 2, 0.1f), Quat(1, 0, 0, 0)});
  for (const float gap : {-1.0e-4f, 0.0f, 1.0e-4f}) {
    const ConvexCore swimmer = MakeCore(ShapeSphere{Vec3(0, 0, 10.35f + gap), 0.25f});
    EXPECT_EQ(QuickTouchWithStillBox(swimmer, gate), -1) << "gap " << gap;
  }
  EXPECT_EQ(QuickTouchWithStillBox(MakeCore(ShapeSphere{Vec3(0, 0, 10.3f), 0.25f}), gate), 1);
  EXPECT_EQ(QuickTouchWithStillBox(MakeCore(ShapeSphere{Vec3(0, 0, 10.4f), 0.25f}), gate), 0);
}

TEST(GjkDistance, FindsIntersectingBoxes) {
  const ConvexCore a = MakeCore(ShapeBox{Vec3(0), Vec3(1, 1, 0.1f), AboutY(30.0f)});
  const ConvexCore b = MakeCore(ShapeBox{Vec3(0.5f, 0.2f, 0), Vec3(0.1f, 2, 2), AboutY(-10.0f)});
  EXPECT_EQ(GjkDistance(a, b).distance, 0.0f);
}

TEST(DistanceBetween, KeepsPrecisionFarAlongTheTrack) {
  const Vec3 far(3.0f, 0.0f, 90000.0f);
  const ConvexCore sphere = MakeCore(ShapeSphere{far + Vec3(0, 0, -1.25f), 0.25f});
  const ConvexCore gate = MakeCore(ShapeBox{far, Vec3(2, 2, 0.1f), Quat(1, 0, 0, 0)});
  EXPECT_NEAR(DistanceBetween(sphere, gate).distance, 1.15f, 1e-2f);
}

struct GrazeCase {
  std::string name;
  float trackZ;       // where along the track the pair stands
  bool sphereTarget;  // a diamond-like sphere, otherwise a gate
};

class GrazingPair : public ::testing::TestWithParam<GrazeCase> {};

// A swimmer ending its step just short of, at or just past the first touch, for every float
// position within 300 representable steps of it: Touch must agree with the exact answer for
// those very floats, computed in double, far from the origin as near it.
TEST_P(GrazingPair, TouchesExactlyWhenTheFloatsDo) {
  const GrazeCase& c = GetParam();
  const ConvexCore target =
      c.sphereTarget
          ? MakeCore(ShapeSphere{Vec3(0.1f, 0.5f, c.trackZ), 0.3f})
          : MakeCore(ShapeBox{Vec3(0.3f, 1.0f, c.trackZ), Vec3(4, 2, 0.1f), Quat(1, 0, 0, 0)});
  const double reach = 0.25 + target.radius;
  const double targetNear =  // the exact z of the first touch for the centre (x and y in line)
      c.sphereTarget
          ? static_cast<double>(target.p0.z) - reach
          : static_cast<double>(target.p0.z) - static_cast<double>(target.halfExtents.z) - reach;
  int mismatches = 0;
  float z = static_cast<float>(targetNear);
  for (int i = 0; i < 300; ++i) z = std::nextafter(z, -INFINITY);
  for (int i = 0; i < 600; ++i, z = std::nextafter(z, INFINITY)) {
    ConvexCore swimmer = MakeCore(ShapeSphere{Vec3(0.1f, 0.5f, z), 0.25f});
    swimmer.sweep = Vec3(0, 0, -1.0f / 6.0f);  // from where it came this step
    const bool exact = static_cast<double>(z) >= targetNear;
    if (Touch(swimmer, target) != exact) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(AlongTheTrack, GrazingPair,
                         ::testing::Values(GrazeCase{"GateAtTheStart", 3.7f, false},
                                           GrazeCase{"GateFarOut", 285.0f, false},
                                           GrazeCase{"GateFartherOut", 2847.3f, false},
                                           GrazeCase{"DiamondFarOut", 284.3f, true}),
                         [](const ::testing::TestParamInfo<GrazeCase>& info) {
                           return info.param.name;
                         });

TEST(FirstContact, MovingSphereMeetsTheFaceItComesFrom) {
  const ConvexCore gate = MakeCore(ShapeBox{Vec3(0, 0, 10), Vec3(2, 2, 0.1f), Quat(1, 0, 0, 0)});
  // Ends past the gate, having moved 3.33 along +z from z = 8.5.
  const ConvexCore sphere = MakeCore(ShapeSphere{Vec3(0.5f, 0.3f, 11.83f), 0.25f});
  const Contact contact = FirstContact(sphere, Vec3(0, 0, 3.33f), gate);
  ASSERT_EQ(contact.pointCount, 1);
  EXPECT_NEAR(contact.points[0].x, 0.5f, 1e-3f);
  EXPECT_NEAR(contact.points[0].y, 0.3f, 1e-3f);
  EXPECT_NEAR(contact.points[0].z, 9.9f, 1e-3f);
  EXPECT_NEAR(contact.normal.z, -1.0f, 1e-4f);
  // The first touch is when the sphere's front reaches z = 9.9: centre at 9.65.
  EXPECT_NEAR(contact.fraction, (9.65f - 8.5f) / 3.33f, 1e-3f);
}

TEST(FirstContact, TurnedBoxGivesItsOwnFaceNormal) {
  const ConvexCore box = MakeCore(ShapeBox{Vec3(0), Vec3(1), AboutY(45.0f)});
  const ConvexCore sphere = MakeCore(ShapeSphere{Vec3(0.5f, 0, 0.5f), 0.1f});
  const Contact contact = FirstContact(sphere, Vec3(3, 0, 3), box);
  // Came in from (-2.5, 0, -2.5) along the diagonal: meets the face whose normal is -x-z.
  EXPECT_NEAR(contact.normal.x, -std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(contact.normal.z, -std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(glm::length(contact.points[0]), 1.0f, 1e-3f);
}

TEST(FirstContact, CapsuleLandingFlatGivesBothEnds) {
  const ConvexCore ground = MakeCore(ShapeBox{Vec3(0), Vec3(5, 1, 5), Quat(1, 0, 0, 0)});
  const ConvexCore capsule = MakeCore(ShapeCapsule{Vec3(-1, 1.0f, 0), Vec3(1, 1.0f, 0), 0.2f});
  const Contact contact = FirstContact(capsule, Vec3(0, -1, 0), ground);
  ASSERT_EQ(contact.pointCount, 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(contact.points[i].y, 1.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(contact.points[0].x - contact.points[1].x), 2.0f, 1e-3f);
  EXPECT_NEAR(contact.normal.y, 1.0f, 1e-4f);
}

TEST(FirstContact, AlreadyInsideGivesTheNearestSurfacePoint) {
  const ConvexCore barrier = MakeCore(ShapeBox{Vec3(0), Vec3(3, 1, 0.5f), Quat(1, 0, 0, 0)});
  const ConvexCore sphere = MakeCore(ShapeSphere{Vec3(1, 0.2f, 0.3f), 0.1f});
  const Contact contact = FirstContact(sphere, Vec3(0), barrier);
  EXPECT_EQ(contact.fraction, 0.0f);
  ASSERT_EQ(contact.pointCount, 1);
  EXPECT_NEAR(contact.points[0].z, 0.5f, 1e-4f);
  EXPECT_NEAR(contact.points[0].x, 1.0f, 1e-4f);
  EXPECT_NEAR(contact.normal.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
