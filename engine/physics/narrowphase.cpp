#include "engine/physics/narrowphase.h"

#include <cmath>

#include "engine/physics/closest_points.h"

namespace engine {
namespace {

constexpr int kMaxAdvanceSteps = 32;
// The sweep's first touch is accepted within this gap.
constexpr float kContactGap = 1.0e-4f;
// A capsule end within this gap of b's surface also makes a contact point.
constexpr float kEndPointGap = 1.0e-3f;
// Cores nearer than this are taken to cut into each other: the direction between their
// nearest points is rounding noise and gives no normal.
constexpr float kCoresMeet = 1.0e-5f;

struct Segment {
  Vec3 a{0.0f};
  Vec3 b{0.0f};
};

// A point core (swept or not) or a still segment core is a segment, given relative to
// `origin`.
bool AsSegment(const ConvexCore& core, Vec3 origin, Segment& out) {
  if (core.kind == ConvexCore::Kind::kPoint) {
    const Vec3 p = core.p0 - origin;
    out = Segment{p, p + core.sweep};
    return true;
  }
  if (core.kind == ConvexCore::Kind::kSegment && core.sweep == Vec3(0.0f)) {
    out = Segment{core.p0 - origin, core.p1 - origin};
    return true;
  }
  return false;
}

bool IsSegment(const ConvexCore& core) {
  return core.kind == ConvexCore::Kind::kPoint ||
         (core.kind == ConvexCore::Kind::kSegment && core.sweep == Vec3(0.0f));
}

bool IsStillBox(const ConvexCore& core) {
  return core.kind == ConvexCore::Kind::kBox && core.sweep == Vec3(0.0f);
}

CoreDistance FromPoints(Vec3 onA, Vec3 onB) {
  return CoreDistance{glm::length(onA - onB), onA, onB};
}

bool HasClosedForm(const ConvexCore& a, const ConvexCore& b) {
  return (IsSegment(a) && (IsSegment(b) || IsStillBox(b))) || (IsStillBox(a) && IsSegment(b));
}

// Only for pairs with HasClosedForm. Everything is taken relative to `origin` (a point of the
// pair) before any product, and so are the nearest points returned: the distance is a
// difference of small relative vectors, as precise far along the track as at its start.
CoreDistance ClosedFormDistance(const ConvexCore& a, const ConvexCore& b, Vec3 origin) {
  Segment sa;
  Segment sb;
  if (AsSegment(a, origin, sa)) {
    if (AsSegment(b, origin, sb)) {
      const SegmentPair nearest = ClosestPointsOfSegments(sa.a, sa.b, sb.a, sb.b);
      return FromPoints(nearest.onFirst, nearest.onSecond);
    }
    if (IsStillBox(b)) {
      const SegmentPair nearest =
          ClosestPointsOfSegmentAndBox(sa.a, sa.b, b.p0 - origin, b.axes, b.halfExtents);
      return FromPoints(nearest.onFirst, nearest.onSecond);
    }
  }
  if (IsStillBox(a) && AsSegment(b, origin, sb)) {
    const SegmentPair nearest =
        ClosestPointsOfSegmentAndBox(sb.a, sb.b, a.p0 - origin, a.axes, a.halfExtents);
    return FromPoints(nearest.onSecond, nearest.onFirst);
  }
  return CoreDistance{};
}

// The same in world space.
CoreDistance ClosedFormDistance(const ConvexCore& a, const ConvexCore& b) {
  const Vec3 origin = b.p0;
  CoreDistance d = ClosedFormDistance(a, b, origin);
  d.pointA += origin;
  d.pointB += origin;
  return d;
}

// GJK's support points sum large coordinates, so it works on the pair moved next to the
// origin, as the closed forms do.
CoreDistance GjkDistanceNearOrigin(const ConvexCore& a, const ConvexCore& b) {
  const Vec3 origin = b.p0;
  CoreDistance d = GjkDistance(Translated(a, -origin), Translated(b, -origin));
  d.pointA += origin;
  d.pointB += origin;
  return d;
}

Vec3 NormalizedOr(Vec3 v, Vec3 fallback) {
  const float length = glm::length(v);
  return length > 1.0e-6f ? v / length : fallback;
}

struct SurfacePoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
};

// The point of b's surface nearest `p`, for when a's core already cuts into b's core.
// `towardsA` breaks ties (p exactly at b's centre or midway in a box).
SurfacePoint NearestSurfacePoint(const ConvexCore& b, Vec3 p, Vec3 towardsA) {
  if (b.kind != ConvexCore::Kind::kBox) {
    const Vec3 onCore = ClosestPointOnCore(b, p);
    const Vec3 normal = NormalizedOr(p - onCore, towardsA);
    return SurfacePoint{onCore + normal * b.radius, normal};
  }
  const Vec3 local = glm::transpose(b.axes) * (p - b.p0);
  const Vec3 inside = glm::clamp(local, -b.halfExtents, b.halfExtents);
  if (inside != local) {
    const Vec3 onBox = b.p0 + b.axes * inside;
    return SurfacePoint{onBox, NormalizedOr(p - onBox, towardsA)};
  }
  int nearestAxis = 0;
  float nearestDepth = INFINITY;
  for (int i = 0; i < 3; ++i) {
    const float depth = b.halfExtents[i] - std::fabs(local[i]);
    if (depth < nearestDepth) {
      nearestDepth = depth;
      nearestAxis = i;
    }
  }
  const Vec3 axis = b.axes[nearestAxis];
  float side = local[nearestAxis] > 0.0f ? 1.0f : -1.0f;
  if (local[nearestAxis] == 0.0f) side = glm::dot(towardsA, axis) >= 0.0f ? 1.0f : -1.0f;
  Vec3 onFace = local;
  onFace[nearestAxis] = side * b.halfExtents[nearestAxis];
  return SurfacePoint{b.p0 + b.axes * onFace, axis * side};
}

// Both ends of a capsule resting along b give the two contact points.
void AddCapsuleEnds(const ConvexCore& a, const ConvexCore& b, Contact& contact) {
  if (a.kind != ConvexCore::Kind::kSegment) return;
  std::array<Vec3, 2> ends{};
  int touching = 0;
  for (const Vec3 end : {a.p0, a.p1}) {
    ConvexCore endCore = a;
    endCore.kind = ConvexCore::Kind::kPoint;
    endCore.p0 = end;
    endCore.p1 = end;
    const CoreDistance d = DistanceBetween(endCore, b);
    if (d.distance <= kCoresMeet || d.distance - (a.radius + b.radius) > kEndPointGap) continue;
    ends[touching++] = d.pointB + (d.pointA - d.pointB) * (b.radius / d.distance);
  }
  if (touching == 2 && glm::length(ends[0] - ends[1]) > kEndPointGap) {
    contact.points = ends;
    contact.pointCount = 2;
  }
}

}  // namespace

CoreDistance DistanceBetween(const ConvexCore& a, const ConvexCore& b) {
  return HasClosedForm(a, b) ? ClosedFormDistance(a, b) : GjkDistanceNearOrigin(a, b);
}

bool Touch(const ConvexCore& a, const ConvexCore& b) {
  const float reach = a.radius + b.radius;
  const Vec3 origin = b.p0;
  if (HasClosedForm(a, b)) return ClosedFormDistance(a, b, origin).distance <= reach;
  // Most pairs asked about touch where the step ends; that is cheap to show for a still capsule.
  if (a.sweep != Vec3(0.0f)) {
    ConvexCore end = a;
    end.sweep = Vec3(0.0f);
    if (HasClosedForm(end, b) && ClosedFormDistance(end, b, origin).distance <= reach) {
      return true;
    }
  }
  return GjkWithin(Translated(a, -origin), Translated(b, -origin), reach);
}

int QuickTouchWithStillBox(const ConvexCore& a, const ConvexCore& box) {
  const float reach = a.radius + box.radius;
  const Vec3 farthest = glm::max(glm::abs(box.p0), glm::max(glm::abs(a.p0), glm::abs(a.p1)));
  const float margin = 1.0e-3f +
                       2.5e-7f * std::fmax(std::fmax(farthest.x, farthest.y), farthest.z) +
                       1.0e-5f * (reach + glm::length(a.sweep));
  const glm::mat3& axes = box.axes;
  const auto local = [&axes](Vec3 v) {
    return Vec3(glm::dot(axes[0], v), glm::dot(axes[1], v), glm::dot(axes[2], v));
  };
  const Vec3 end0 = local(a.p0 - box.p0);
  const Vec3 end1 = a.kind == ConvexCore::Kind::kSegment ? local(a.p1 - box.p0) : end0;
  const Vec3 sweep = local(a.sweep);
  const Vec3 low = glm::min(end0, end1) + glm::min(sweep, Vec3(0.0f));
  const Vec3 high = glm::max(end0, end1) + glm::max(sweep, Vec3(0.0f));
  const Vec3 outside = box.halfExtents + (reach + margin);
  if (low.x > outside.x || low.y > outside.y || low.z > outside.z || high.x < -outside.x ||
      high.y < -outside.y || high.z < -outside.z) {
    return 0;
  }
  const float inner = reach - margin;
  if (inner <= 0.0f) return -1;
  const auto gapSquared = [&box](Vec3 p) {
    const Vec3 gap = p - glm::clamp(p, -box.halfExtents, box.halfExtents);
    return glm::dot(gap, gap);
  };
  return std::fmin(gapSquared(end0), gapSquared(end1)) <= inner * inner ? 1 : -1;
}

namespace {

struct Advanced {
  float fraction = 0.0f;
  ConvexCore moved;  // a where it first touches
  CoreDistance distance;
};

// Conservative advancement: under a straight move the distance is a convex function of time,
// so stepping by gap / closing speed never passes the first touch.
Advanced AdvanceToFirstTouch(const ConvexCore& a, Vec3 motion, const ConvexCore& b,
                             float acceptedGap = kContactGap, int maxSteps = kMaxAdvanceSteps) {
  Advanced out;
  out.moved = Translated(a, -motion);
  CoreDistance& d = out.distance;
  d = DistanceBetween(out.moved, b);
  float& fraction = out.fraction;
  for (int step = 0; step < maxSteps; ++step) {
    const float gap = d.distance - (a.radius + b.radius);
    if (d.distance <= kCoresMeet || gap <= acceptedGap) break;
    const float closing = -glm::dot(motion, (d.pointA - d.pointB) / d.distance);
    if (closing <= 0.0f) {
      fraction = 1.0f;
    } else {
      fraction = std::fmin(1.0f, fraction + gap / closing);
    }
    out.moved = Translated(a, -(1.0f - fraction) * motion);
    d = DistanceBetween(out.moved, b);
    if (fraction >= 1.0f) break;
  }
  return out;
}

}  // namespace

float FirstContactFraction(const ConvexCore& a, Vec3 motion, const ConvexCore& b) {
  // Only the moment is wanted, to order the entries of a step: a hundredth of the motion is
  // close enough, and far fewer steps reach it when the approach is oblique.
  constexpr float kAcceptedShare = 1.0e-2f;
  constexpr int kMaxSteps = 6;
  const float acceptedGap = std::fmax(kContactGap, kAcceptedShare * glm::length(motion));
  return AdvanceToFirstTouch(a, motion, b, acceptedGap, kMaxSteps).fraction;
}

Contact FirstContact(const ConvexCore& a, Vec3 motion, const ConvexCore& b) {
  const Advanced advanced = AdvanceToFirstTouch(a, motion, b);
  const float fraction = advanced.fraction;
  const ConvexCore& moved = advanced.moved;
  const CoreDistance& d = advanced.distance;

  Contact contact;
  contact.fraction = fraction;
  contact.pointCount = 1;
  const Vec3 towardsA = NormalizedOr(-motion, Vec3(0.0f, 1.0f, 0.0f));
  if (d.distance > kCoresMeet) {
    contact.normal = (d.pointA - d.pointB) / d.distance;
    contact.points[0] = d.pointB + contact.normal * b.radius;
  } else {
    const SurfacePoint surface = NearestSurfacePoint(b, CoreCenter(moved), towardsA);
    contact.normal = surface.normal;
    contact.points[0] = surface.point;
  }
  AddCapsuleEnds(moved, b, contact);
  return contact;
}

}  // namespace engine
