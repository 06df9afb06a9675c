#pragma once
// Exact queries between two shapes in their core form: do they touch, and where does a moving
// one first touch a still one.

#include <array>
#include <cstdint>

#include "engine/physics/convex_core.h"
#include "engine/physics/gjk.h"

namespace engine {

// Distance between the cores (radii left out). Closed forms for a point or segment (a swept
// point is a segment) against another or against a still box; GJK, on the pair moved next to
// the origin, for the rest. Precision does not depend on where along the track the pair is.
CoreDistance DistanceBetween(const ConvexCore& a, const ConvexCore& b);

// True when the inflated (and swept) shapes share a point; touching counts.
bool Touch(const ConvexCore& a, const ConvexCore& b);

// Touch for a point or segment core `a` (swept or not) against a still box, where a few dot
// products on the box's axes settle it: 1 when Touch is sure to be true (an end of `a`, where
// its step ends, is well within reach of the box), 0 when it is sure to be false (one of the
// box's axes keeps the whole sweep well out of reach), -1 when it is too close to call. The
// margin covers the rounding of both this and Touch, also far from the origin.
int QuickTouchWithStillBox(const ConvexCore& a, const ConvexCore& box);

inline constexpr int kMaxContactPoints = 2;

struct Contact {
  // Points on b's surface where a touches it: one, or the two ends of a capsule lying along it.
  std::array<Vec3, kMaxContactPoints> points{};
  int pointCount = 0;
  Vec3 normal{0.0f, 1.0f, 0.0f};  // unit, b's outward surface normal: points from b towards a
  float fraction = 0.0f;          // of the motion, when the first touch happens (0 = at start)
};

// `a` ends the step where it is given (its sweep must be zero), having moved by `motion`
// relative to `b`; the first touch along that motion. When they already touch at the start
// this is fraction 0 at the point of b's surface nearest a's centre. Callers ask only about
// pairs that do touch somewhere along the motion; otherwise the answer is the end position's.
Contact FirstContact(const ConvexCore& a, Vec3 motion, const ConvexCore& b);

// FirstContact's fraction alone, without the contact's points and normal, to within a
// hundredth of the motion (never later than the first touch).
float FirstContactFraction(const ConvexCore& a, Vec3 motion, const ConvexCore& b);

}  // namespace engine
