#pragma once
// The packed state of a moving body, as its moves leave it. A sphere or capsule moved by its
// centre keeps only that centre; its ends, centre and bounds are derived here, in exactly the
// arithmetic that placing its whole shape there uses, so that both read the same bit for bit.
// A capsule given whole by its ends (and a box) keeps those as given instead: a centre and half
// axis do not give the same ends back.

#include <cstddef>
#include <vector>

#include "engine/math/vec.h"
#include "engine/physics/aabb.h"

namespace engine::body_state {

// Where a body is, in 16 bytes that a move by the centre writes with one store.
//   endsKept == 0: `point` is the centre a move was given (a sphere's, or a capsule's whose ends
//                  are point -/+ its half axis);
//   endsKept == 1: `point` is the body's centre and its ends and bounds are kept as given.
// The fourth lane thus says which, and stays finite for four-lane arithmetic.
struct alignas(16) Place {
  Vec3 point{0.0f};
  float endsKept = 1.0f;
};

// A sphere's or capsule's half axis (zero for a sphere, so that its ends are its centre) and
// radius: what a move by the centre reads.
struct alignas(16) Reach {
  Vec3 halfAxis{0.0f};
  float radius = 0.0f;
};

// Points in three columns (every x, then every y, then every z), so that four bodies' points
// load as the four lanes of one coordinate each.
struct PointColumns {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> z;

  Vec3 Get(size_t i) const { return Vec3(x[i], y[i], z[i]); }
  void Set(size_t i, Vec3 p) {
    x[i] = p.x;
    y[i] = p.y;
    z[i] = p.z;
  }
  void Reserve(size_t count) {
    x.reserve(count);
    y.reserve(count);
    z.reserve(count);
  }
  void Push(Vec3 p) {
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(p.z);
  }
  // The last point moves to `i` (the last position is dropped).
  void MoveLastTo(size_t i) {
    Set(i, Get(x.size() - 1));
    DropLast();
  }
  void DropLast() {
    x.pop_back();
    y.pop_back();
    z.pop_back();
  }
};

struct Ends {
  Vec3 p0{0.0f};
  Vec3 p1{0.0f};
};

// For a body placed by its centre (endsKept == 0). A sphere's ends are its centre itself: not
// center + 0, which turns -0 into +0.
inline Ends PlacedEnds(Vec3 center, const Reach& reach, bool capsule) {
  if (!capsule) return Ends{center, center};
  return Ends{center - reach.halfAxis, center + reach.halfAxis};
}

// The centre a capsule's ends give (the midpoint, as for a capsule given whole); a sphere's is
// the point itself.
inline Vec3 PlacedCenter(Vec3 center, const Reach& reach, bool capsule) {
  if (!capsule) return center;
  const Ends ends = PlacedEnds(center, reach, true);
  return 0.5f * (ends.p0 + ends.p1);
}

inline Aabb PlacedBounds(Vec3 center, const Reach& reach, bool capsule) {
  const Ends ends = PlacedEnds(center, reach, capsule);
  return Aabb{glm::min(ends.p0, ends.p1) - reach.radius, glm::max(ends.p0, ends.p1) + reach.radius};
}

}  // namespace engine::body_state
