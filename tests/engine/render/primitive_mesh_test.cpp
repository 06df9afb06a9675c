/*
 * Checks the geometry of GeneratePrimitiveMesh with one table of expected extents and volumes.
 * Each parameterized test generates the mesh of one table row afresh and looks at a single
 * property: index validity, normals, size, winding or enclosed volume. A volume above 0 marks a
 * closed solid and switches on the checks that only make sense with an inside and an outside. Flat
 * shapes get their facing direction checked separately at the end.
 */
#include "engine/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

struct MeshCase {
  PrimitiveMesh mesh;
  const char* name;
  Vec3 extent;      // largest |coordinate| per axis
  float volume;     // enclosed volume for closed solids, 0 for open surfaces
  float tolerance;  // relative, for the faceted volume
};

constexpr float kPi = std::numbers::pi_v<float>;

// The capsule is a cylinder of radius 0.5 and height 1 plus two half spheres of radius 0.5, hence
// a y extent of 0.5 + 0.5 = 1. Box and octahedron have flat faces, so their volumes must match
// almost exactly; the round shapes lose a few percent to faceting.
const MeshCase kCases[] = {
    {PrimitiveMesh::Box, "Box", {0.5f, 0.5f, 0.5f}, 1.0f, 1e-5f},
    {PrimitiveMesh::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}, 4.0f / 3.0f * kPi * 0.125f, 0.05f},
    {PrimitiveMesh::Capsule,
     "Capsule",
     {0.5f, 1.0f, 0.5f},
     kPi * 0.25f + 4.0f / 3.0f * kPi * 0.125f,
     0.05f},
    {PrimitiveMesh::Cylinder, "Cylinder", {0.5f, 1.0f, 0.5f}, kPi * 0.25f * 2.0f, 0.03f},
    {PrimitiveMesh::Plane, "Plane", {5.0f, 0.0f, 5.0f}, 0.0f, 0.0f},
    {PrimitiveMesh::Quad, "Quad", {0.5f, 0.5f, 0.0f}, 0.0f, 0.0f},
    {PrimitiveMesh::Octahedron, "Octahedron", {0.5f, 0.5f, 0.5f}, 4.0f / 3.0f * 0.125f, 1e-5f},
};

class PrimitiveMeshTest : public testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMeshTest, IndicesFormTrianglesOverTheVertices) {
  const MeshData data = GeneratePrimitiveMesh(GetParam().mesh);
  ASSERT_FALSE(data.vertices.empty());
  ASSERT_FALSE(data.indices.empty());
  EXPECT_EQ(data.indices.size() % 3, 0u);
  // ASSERT stops at the first bad index instead of reporting every one.
  for (std::uint16_t index : data.indices) ASSERT_LT(index, data.vertices.size());
}

TEST_P(PrimitiveMeshTest, NormalsAreUnitAndPointOutOfTheSolid) {
  const MeshData data = GeneratePrimitiveMesh(GetParam().mesh);
  for (const MeshVertex& v : data.vertices) {
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    if (GetParam().volume > 0.0f) {
      // Every solid here is convex around its origin.
      EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
    }
  }
}

TEST_P(PrimitiveMeshTest, StaysWithinItsDocumentedSize) {
  const MeshData data = GeneratePrimitiveMesh(GetParam().mesh);
  Vec3 largest(0.0f);
  // The maximum is taken per component, so the three extremes may come from different vertices. A
  // round shape passes only if it has vertices at its extremes on every axis.
  for (const MeshVertex& v : data.vertices) largest = glm::max(largest, glm::abs(v.position));
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_NEAR(largest[axis], GetParam().extent[axis], 1e-5f) << axis;
}

// The winding the renderer culls by: (b - a) x (c - a) agrees with the surface normal.
TEST_P(PrimitiveMeshTest, TrianglesWindAroundTheOutwardNormal) {
  const MeshData data = GeneratePrimitiveMesh(GetParam().mesh);
  for (std::size_t t = 0; t < data.indices.size(); t += 3) {
    const MeshVertex& a = data.vertices[data.indices[t]];
    const MeshVertex& b = data.vertices[data.indices[t + 1]];
    const MeshVertex& c = data.vertices[data.indices[t + 2]];
    const Vec3 geometric = glm::cross(b.position - a.position, c.position - a.position);
    const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    // Summing the corner normals gives a direction for the whole face, which also works where
    // smooth shading gives each corner its own normal.
    EXPECT_GT(glm::dot(geometric, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    // This second check does not rely on the stored normals, so normals and winding that are both
    // inverted still fail.
    if (GetParam().volume > 0.0f) {
      EXPECT_GT(glm::dot(geometric, centroid), 0.0f) << "triangle " << t / 3;
    }
  }
}

// The divergence theorem: a closed surface wound outward encloses a positive volume close to
// the shape's; holes or flipped triangles change it. Flat shapes through the origin enclose 0.
TEST_P(PrimitiveMeshTest, EnclosesItsVolume) {
  const MeshData data = GeneratePrimitiveMesh(GetParam().mesh);
  double volume = 0.0;
  for (std::size_t t = 0; t < data.indices.size(); t += 3) {
    const Vec3 a = data.vertices[data.indices[t]].position;
    const Vec3 b = data.vertices[data.indices[t + 1]].position;
    const Vec3 c = data.vertices[data.indices[t + 2]].position;
    // Signed volume of the tetrahedron between the origin and the triangle; the sign follows the
    // winding.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  // The 1e-6 floor gives flat shapes, whose relative tolerance is 0, some room for rounding.
  EXPECT_NEAR(volume, GetParam().volume, std::max(GetParam().volume * GetParam().tolerance, 1e-6f));
  EXPECT_LE(volume, GetParam().volume * (1.0 + 1e-5) + 1e-6);  // facets lie inside round shapes
}

INSTANTIATE_TEST_SUITE_P(AllPrimitives, PrimitiveMeshTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, FlatShapesFaceTheDocumentedWay) {
  for (const auto& [mesh, normal] : {std::pair{PrimitiveMesh::Plane, Vec3(0, 1, 0)},
                                     std::pair{PrimitiveMesh::Quad, Vec3(0, 0, -1)}}) {
    for (const MeshVertex& v : GeneratePrimitiveMesh(mesh).vertices) EXPECT_EQ(v.normal, normal);
  }
}

}  // namespace
}  // namespace engine
