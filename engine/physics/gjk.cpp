#include "engine/physics/gjk.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kMaxIterations = 48;
// Stop when a new support point brings the squared distance down by less than this fraction.
constexpr float kRelativeProgress = 1.0e-6f;
// Below this squared distance the cores are taken to touch (distance 0).
constexpr float kTouchingDistanceSquared = 1.0e-12f;

// One vertex of the Minkowski difference A - B and the points of A and B that made it.
struct Vertex {
  Vec3 a{0.0f};
  Vec3 b{0.0f};
  Vec3 w{0.0f};
};

// Up to four vertices with the barycentric weights of the current nearest point.
struct Simplex {
  std::array<Vertex, 4> vertices{};
  std::array<float, 4> weights{};
  int count = 0;
};

struct Solved {
  Simplex simplex;
  float distanceSquared = 0.0f;
};

Simplex Make(const Vertex& v0) {
  Simplex s;
  s.vertices[0] = v0;
  s.weights[0] = 1.0f;
  s.count = 1;
  return s;
}

Simplex Make(const Vertex& v0, const Vertex& v1, float w1) {
  Simplex s;
  s.vertices[0] = v0;
  s.vertices[1] = v1;
  s.weights = {1.0f - w1, w1, 0.0f, 0.0f};
  s.count = 2;
  return s;
}

Simplex Make(const Vertex& v0, const Vertex& v1, const Vertex& v2, float w1, float w2) {
  Simplex s;
  s.vertices[0] = v0;
  s.vertices[1] = v1;
  s.vertices[2] = v2;
  s.weights = {1.0f - w1 - w2, w1, w2, 0.0f};
  s.count = 3;
  return s;
}

Vec3 PointOf(const Simplex& s) {
  Vec3 p(0.0f);
  for (int i = 0; i < s.count; ++i) p += s.vertices[i].w * s.weights[i];
  return p;
}

Solved Finish(const Simplex& s) {
  const Vec3 p = PointOf(s);
  return Solved{s, glm::dot(p, p)};
}

// Nearest point of segment v0..v1 to the origin.
Solved SolveSegment(const Vertex& v0, const Vertex& v1) {
  const Vec3 edge = v1.w - v0.w;
  const float lengthSquared = glm::dot(edge, edge);
  if (lengthSquared <= 0.0f) return Finish(Make(v1));
  const float t = -glm::dot(v0.w, edge) / lengthSquared;
  if (t <= 0.0f) return Finish(Make(v0));
  if (t >= 1.0f) return Finish(Make(v1));
  return Finish(Make(v0, v1, t));
}

Solved Better(const Solved& x, const Solved& y) {
  return y.distanceSquared < x.distanceSquared ? y : x;
}

// Nearest point of triangle v0 v1 v2 to the origin, by its Voronoi regions.
Solved SolveTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const Vec3 a = v0.w;
  const Vec3 b = v1.w;
  const Vec3 c = v2.w;
  const Vec3 ab = b - a;
  const Vec3 ac = c - a;
  const float d1 = -glm::dot(ab, a);
  const float d2 = -glm::dot(ac, a);
  if (d1 <= 0.0f && d2 <= 0.0f) return Finish(Make(v0));
  const float d3 = -glm::dot(ab, b);
  const float d4 = -glm::dot(ac, b);
  if (d3 >= 0.0f && d4 <= d3) return Finish(Make(v1));
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return Finish(Make(v0, v1, d1 / (d1 - d3)));
  const float d5 = -glm::dot(ab, c);
  const float d6 = -glm::dot(ac, c);
  if (d6 >= 0.0f && d5 <= d6) return Finish(Make(v2));
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return Finish(Make(v0, v2, d2 / (d2 - d6)));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
    return Finish(Make(v1, v2, (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  }
  const float sum = va + vb + vc;
  if (!(sum > 0.0f)) {
    // A flat (collinear) triangle: the nearest point lies on one of its edges.
    return Better(Better(SolveSegment(v0, v1), SolveSegment(v0, v2)), SolveSegment(v1, v2));
  }
  return Finish(Make(v0, v1, v2, vb / sum, vc / sum));
}

struct TetrahedronResult {
  Solved solved;
  bool containsOrigin = false;
};

// True when the origin may lie on the far side of face (a, b, c) from `opposite`. A flat
// tetrahedron has no inside, so every face of it counts as facing the origin.
bool FaceMayFaceOrigin(Vec3 a, Vec3 b, Vec3 c, Vec3 opposite) {
  const Vec3 normal = glm::cross(b - a, c - a);
  const float originSide = -glm::dot(a, normal);
  const float oppositeSide = glm::dot(opposite - a, normal);
  const float scale = glm::length(normal) * glm::length(opposite - a);
  if (std::fabs(oppositeSide) <= 1.0e-6f * scale) return true;
  return originSide * oppositeSide < 0.0f;
}

TetrahedronResult SolveTetrahedron(const Simplex& s) {
  const Vertex& v0 = s.vertices[0];
  const Vertex& v1 = s.vertices[1];
  const Vertex& v2 = s.vertices[2];
  const Vertex& v3 = s.vertices[3];
  struct Face {
    const Vertex* p;
    const Vertex* q;
    const Vertex* r;
    const Vertex* opposite;
  };
  const std::array<Face, 4> faces{
      {{&v0, &v1, &v2, &v3}, {&v0, &v2, &v3, &v1}, {&v0, &v3, &v1, &v2}, {&v1, &v3, &v2, &v0}}};
  TetrahedronResult result;
  bool anyFace = false;
  for (const Face& f : faces) {
    if (!FaceMayFaceOrigin(f.p->w, f.q->w, f.r->w, f.opposite->w)) continue;
    const Solved candidate = SolveTriangle(*f.p, *f.q, *f.r);
    result.solved = anyFace ? Better(result.solved, candidate) : candidate;
    anyFace = true;
  }
  result.containsOrigin = !anyFace;
  return result;
}

Vertex SupportVertex(const ConvexCore& a, const ConvexCore& b, Vec3 direction) {
  Vertex v;
  v.a = Support(a, direction);
  v.b = Support(b, -direction);
  v.w = v.a - v.b;
  return v;
}

CoreDistance Result(const Simplex& s, float distanceSquared) {
  CoreDistance out;
  for (int i = 0; i < s.count; ++i) {
    out.pointA += s.vertices[i].a * s.weights[i];
    out.pointB += s.vertices[i].b * s.weights[i];
  }
  out.distance = distanceSquared <= kTouchingDistanceSquared ? 0.0f : std::sqrt(distanceSquared);
  return out;
}

// The search shared by both queries. With `within` >= 0 it stops as soon as it has shown that
// the distance is at most `within` (a point of A - B that near the origin is found) or more
// than it (the lower bound from the latest support point exceeds it).
struct Search {
  Simplex simplex;
  float distanceSquared = 0.0f;
  bool decided = false;  // `within` settled early
  bool isWithin = false;
};

Search RunGjk(const ConvexCore& a, const ConvexCore& b, float within) {
  Vec3 start = b.p0 - a.p0;
  if (glm::dot(start, start) <= 0.0f) start = Vec3(1.0f, 0.0f, 0.0f);
  Search search;
  search.simplex = Make(SupportVertex(a, b, start));
  search.distanceSquared = glm::dot(search.simplex.vertices[0].w, search.simplex.vertices[0].w);
  const float withinSquared = within * within;
  const auto decide = [&search](bool isWithin) {
    search.decided = true;
    search.isWithin = isWithin;
    return search;
  };

  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    if (search.distanceSquared <= kTouchingDistanceSquared) break;
    if (within >= 0.0f && search.distanceSquared <= withinSquared) return decide(true);
    const Vec3 nearest = PointOf(search.simplex);
    const Vertex next = SupportVertex(a, b, -nearest);
    // dot(nearest, next.w) / |nearest| is a lower bound of the distance: stop when the bound
    // meets the current distance.
    const float bound = glm::dot(nearest, next.w);
    if (within >= 0.0f && bound > 0.0f && bound * bound > withinSquared * search.distanceSquared) {
      return decide(false);
    }
    if (search.distanceSquared - bound <= kRelativeProgress * search.distanceSquared) break;
    bool repeated = false;
    for (int i = 0; i < search.simplex.count; ++i) {
      repeated = repeated || search.simplex.vertices[i].w == next.w;
    }
    if (repeated) break;

    Simplex grown = search.simplex;
    grown.vertices[grown.count++] = next;
    Solved solved;
    if (grown.count == 2) {
      solved = SolveSegment(grown.vertices[0], grown.vertices[1]);
    } else if (grown.count == 3) {
      solved = SolveTriangle(grown.vertices[0], grown.vertices[1], grown.vertices[2]);
    } else {
      const TetrahedronResult tetrahedron = SolveTetrahedron(grown);
      if (tetrahedron.containsOrigin) {
        // The origin is inside A - B: the cores intersect.
        search.distanceSquared = 0.0f;
        return search;
      }
      solved = tetrahedron.solved;
    }
    // In exact arithmetic every step gets closer; rounding can stall it, which ends the search.
    if (solved.distanceSquared >= search.distanceSquared) break;
    search.simplex = solved.simplex;
    search.distanceSquared = solved.distanceSquared;
  }
  return search;
}

}  // namespace

CoreDistance GjkDistance(const ConvexCore& a, const ConvexCore& b) {
  const Search search = RunGjk(a, b, -1.0f);
  return Result(search.simplex, search.distanceSquared);
}

bool GjkWithin(const ConvexCore& a, const ConvexCore& b, float distance) {
  const Search search = RunGjk(a, b, distance);
  if (search.decided) return search.isWithin;
  const float found =
      search.distanceSquared <= kTouchingDistanceSquared ? 0.0f : std::sqrt(search.distanceSquared);
  return found <= distance;
}

}  // namespace engine
