#pragma once
// Vertex and index data of the unit primitives (sizes in render_frame.h).

#include <cstdint>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/render_frame.h"

namespace engine {

struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};  // unit length, pointing out of the solid
};

// Triangles as index triples. Every triangle (a, b, c) satisfies dot((b - a) x (c - a), n) > 0
// for the outward normal n, i.e. it winds counter-clockwise seen from inside the solid and
// clockwise on screen when seen from outside (left-handed space).
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// Box, Octahedron, Plane and Quad have one normal per face (hard edges); Sphere, Capsule and the
// side of Cylinder are smooth.
MeshData GeneratePrimitiveMesh(PrimitiveMesh mesh);

}  // namespace engine
