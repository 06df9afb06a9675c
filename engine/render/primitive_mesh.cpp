/*
 * Generates the vertices and indices of the primitive shapes from a few constants. Each shape
 * function feeds positions and outward normals to a MeshBuilder, then takes the finished data out
 * of it. The builder chooses each triangle's winding from its vertex normals, so shape code may
 * list corners in either direction but must give correct normals. Sphere and Capsule share
 * RoundSurface, while the flat shapes give every face vertices of its own.
 */
#include "engine/render/primitive_mesh.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr int kSphereSegments = 20;  // around the y axis
constexpr int kSphereRings = 12;     // pole to pole
constexpr int kCapsuleSegments = 16;
constexpr int kCapsuleCapRings = 5;  // per hemisphere
constexpr int kCylinderSegments = 20;

class MeshBuilder {
 public:
  // Returns the new vertex's index. Indices are 16 bits wide, so one mesh can address at most
  // 65536 vertices; the sphere uses 13 * 20 = 260. The normal may have any length except zero.
  std::uint16_t Vertex(Vec3 position, Vec3 normal) {
    data_.vertices.push_back({position, glm::normalize(normal)});
    return static_cast<std::uint16_t>(data_.vertices.size() - 1);
  }

  // Adds the triangle wound so that its geometric normal agrees with the vertex normals; a
  // triangle with (almost) no area, such as those that touch a pole, is dropped.
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const MeshVertex& va = data_.vertices[a];
    const MeshVertex& vb = data_.vertices[b];
    const MeshVertex& vc = data_.vertices[c];
    const Vec3 geometric = glm::cross(vb.position - va.position, vc.position - va.position);
    // This is the squared length of the cross product, so the limit is a length of 1e-6, or an
    // area of 5e-7. The vertices stay in the list even when the triangle is dropped.
    if (glm::dot(geometric, geometric) < 1e-12f) return;
    // Swapping b and c reverses the winding when the cross product points against the summed
    // normals.
    const bool outward = glm::dot(geometric, va.normal + vb.normal + vc.normal) > 0.0f;
    data_.indices.insert(data_.indices.end(), {a, outward ? b : c, outward ? c : b});
  }

  // Splits along the a-c diagonal, so the corners must follow each other around the edge. Where a
  // and d coincide at a pole, only the first triangle survives.
  void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // One flat face from four corners in order around it.
  void FlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // The order in which the four arguments are evaluated is unspecified, so vertex numbering may
    // vary, but each index still belongs to its corner.
    Quad(Vertex(a, normal), Vertex(b, normal), Vertex(c, normal), Vertex(d, normal));
  }

  MeshData Take() { return std::move(data_); }

 private:
  MeshData data_;
};

// Angle 0 lies on +x and a quarter turn on +z.
Vec3 OnCircle(float angle, float radius, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// Rings of a surface of revolution: `ring(i)` gives the polar angle (0 at +y) and the y offset
// of the ring's centre; normals are those of a sphere, so the rings make a smooth round surface.
template <typename RingFn>
void RoundSurface(MeshBuilder& builder, int rings, int segments, float radius, RingFn ring) {
  std::vector<std::uint16_t> previous;
  for (int i = 0; i <= rings; ++i) {
    const auto [polar, yOffset] = ring(i);
    std::vector<std::uint16_t> current;
    for (int j = 0; j < segments; ++j) {
      const float azimuth = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / segments;
      // sin(polar) is the ring's radius and cos(polar) its height on the unit sphere, so the
      // result already has length 1. At polar 0 every segment lands on (0, 1, 0).
      const Vec3 normal = OnCircle(azimuth, std::sin(polar), std::cos(polar));
      current.push_back(builder.Vertex(normal * radius + Vec3(0.0f, yOffset, 0.0f), normal));
    }
    if (!previous.empty()) {
      for (int j = 0; j < segments; ++j) {
        // Wraps the last segment to vertex 0, so the seam needs no duplicate vertices.
        const int next = (j + 1) % segments;
        builder.Quad(previous[j], current[j], current[next], previous[next]);
      }
    }
    previous = std::move(current);
  }
}

MeshData Box() {
  MeshBuilder b;
  const float h = 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    // Taking the next two axes in turn gives the face's plane: for x they are y and z. Both signs
    // walk the corners alike, and Triangle corrects the winding.
    const Vec3 u = axes[(axis + 1) % 3];
    const Vec3 v = axes[(axis + 2) % 3];
    for (float sign : {1.0f, -1.0f}) {
      const Vec3 n = axes[axis] * sign;
      const Vec3 c = n * h;
      b.FlatQuad(c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
    }
  }
  return b.Take();
}

MeshData Sphere() {
  MeshBuilder b;
  // Ring 6 of 12 has polar angle pi/2, the equator; rings 0 and 12 are the poles.
  RoundSurface(b, kSphereRings, kSphereSegments, 0.5f, [](int i) {
    return std::pair{std::numbers::pi_v<float> * static_cast<float>(i) / kSphereRings, 0.0f};
  });
  return b.Take();
}

MeshData Capsule() {
  MeshBuilder b;
  // Rings 0..caps are the top hemisphere around y = +0.5, the rest the bottom one around -0.5;
  // the step from ring `caps` to `caps + 1` is the straight side.
  RoundSurface(b, 2 * kCapsuleCapRings + 1, kCapsuleSegments, 0.5f, [](int i) {
    constexpr int caps = kCapsuleCapRings;
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    // With 5 cap rings, ring 5 sits at pi/2 around y = 0.5 and ring 6 at pi/2 around y = -0.5. The
    // equator is thus placed twice, and ring 11 ends at pi, y = -1.
    if (i <= caps) return std::pair{halfPi * static_cast<float>(i) / caps, 0.5f};
    return std::pair{halfPi + halfPi * static_cast<float>(i - caps - 1) / caps, -0.5f};
  });
  return b.Take();
}

MeshData Cylinder() {
  MeshBuilder b;
  const float radius = 0.5f;
  std::vector<std::uint16_t> top, bottom, topCap, bottomCap;
  for (int j = 0; j < kCylinderSegments; ++j) {
    const float angle =
        2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / kCylinderSegments;
    // The rim positions are stored twice, with radial normals for the side and vertical ones for
    // the caps; shared vertices would smooth the edge away.
    const Vec3 radial = OnCircle(angle, 1.0f, 0.0f);
    top.push_back(b.Vertex(OnCircle(angle, radius, 1.0f), radial));
    bottom.push_back(b.Vertex(OnCircle(angle, radius, -1.0f), radial));
    topCap.push_back(b.Vertex(OnCircle(angle, radius, 1.0f), {0, 1, 0}));
    bottomCap.push_back(b.Vertex(OnCircle(angle, radius, -1.0f), {0, -1, 0}));
  }
  const std::uint16_t topCentre = b.Vertex({0, 1, 0}, {0, 1, 0});
  const std::uint16_t bottomCentre = b.Vertex({0, -1, 0}, {0, -1, 0});
  for (int j = 0; j < kCylinderSegments; ++j) {
    const int next = (j + 1) % kCylinderSegments;
    b.Quad(top[j], bottom[j], bottom[next], top[next]);
    b.Triangle(topCentre, topCap[j], topCap[next]);
    b.Triangle(bottomCentre, bottomCap[j], bottomCap[next]);
  }
  return b.Take();
}

MeshData Plane() {
  MeshBuilder b;
  b.FlatQuad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
  return b.Take();
}

MeshData Quad() {
  MeshBuilder b;
  const float h = 0.5f;
  b.FlatQuad({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, -1});
  return b.Take();
}

MeshData Octahedron() {
  MeshBuilder b;
  const float r = 0.5f;
  for (float sx : {1.0f, -1.0f}) {
    for (float sy : {1.0f, -1.0f}) {
      for (float sz : {1.0f, -1.0f}) {
        const Vec3 x{sx * r, 0, 0};
        const Vec3 y{0, sy * r, 0};
        const Vec3 z{0, 0, sz * r};
        // Points through the middle of the face, since all three corners are equally far out. Its
        // length is not 1; Vertex normalizes it.
        const Vec3 n{sx, sy, sz};
        b.Triangle(b.Vertex(x, n), b.Vertex(y, n), b.Vertex(z, n));
      }
    }
  }
  return b.Take();
}

}  // namespace

MeshData GeneratePrimitiveMesh(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Box:
      return Box();
    case PrimitiveMesh::Sphere:
      return Sphere();
    case PrimitiveMesh::Capsule:
      return Capsule();
    case PrimitiveMesh::Cylinder:
      return Cylinder();
    case PrimitiveMesh::Plane:
      return Plane();
    case PrimitiveMesh::Quad:
      return Quad();
    case PrimitiveMesh::Octahedron:
      return Octahedron();
  }
  // Reached only by a value outside the enum, which gives an empty mesh.
  return {};
}

}  // namespace engine
