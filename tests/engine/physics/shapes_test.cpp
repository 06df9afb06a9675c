/*
 * Checks the shape helpers without a physics scene: validation messages, bounding boxes and
 * capsule construction. Each table row passes one shape to ValidateShape and compares the returned
 * text, where an empty string means the shape is usable. The other tests work out bounds, ends and
 * centres by hand and compare them with the results.
 */
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

struct ShapeProblemCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
  // digits.
  std::string name;
  Shape shape;
  std::string expectedPart;  // empty: the shape is usable
};

class ValidateShapeTable : public ::testing::TestWithParam<ShapeProblemCase> {};

TEST_P(ValidateShapeTable, NamesTheFaultyField) {
  const ShapeProblemCase& c = GetParam();
  const std::string problem = ValidateShape(c.shape);
  // Needs its own branch, because searching for an empty string succeeds in any message.
  if (c.expectedPart.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.expectedPart), std::string::npos) << problem;
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Degenerate sizes pass: a zero radius, a capsule whose ends coincide, a rotation of length 2. An
// all-zero rotation is refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ValidateShapeTable,
    ::testing::Values(
        ShapeProblemCase{"PlainSphere", ShapeSphere{Vec3(1, 2, 3), 0.5f}, ""},
        ShapeProblemCase{"PointSphere", ShapeSphere{Vec3(0), 0.0f}, ""},
        ShapeProblemCase{"UnnormalisedRotation", ShapeBox{Vec3(0), Vec3(1), Quat(2, 0, 0, 0)}, ""},
        ShapeProblemCase{"CapsuleAsPoint", ShapeCapsule{Vec3(1), Vec3(1), 0.2f}, ""},
        ShapeProblemCase{"NegativeRadius", ShapeSphere{Vec3(0), -1.0f}, "sphere radius is -1"},
        ShapeProblemCase{"NaNCentre", ShapeSphere{Vec3(0, kNaN, 0), 1.0f}, "sphere center"},
        ShapeProblemCase{"FarAway", ShapeSphere{Vec3(0, 0, 2.0e6f), 1.0f}, "sphere center"},
        ShapeProblemCase{"InfiniteHalfExtent",
                         ShapeBox{Vec3(0), Vec3(1, kInf, 1), Quat(1, 0, 0, 0)},
                         "box half extent y"},
        ShapeProblemCase{"ZeroRotation", ShapeBox{Vec3(0), Vec3(1), Quat(0, 0, 0, 0)},
                         "box rotation"},
        ShapeProblemCase{"CapsuleEnd", ShapeCapsule{Vec3(0), Vec3(kNaN), 0.2f}, "capsule end b"},
        ShapeProblemCase{"CapsuleRadius", ShapeCapsule{Vec3(0), Vec3(1), kNaN}, "capsule radius"}),
    [](const ::testing::TestParamInfo<ShapeProblemCase>& info) { return info.param.name; });

TEST(ShapeBounds, CoverATurnedBoxTightly) {
  const Quat turn = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  // The quarter turn swaps the x and z half extents, so z reaches 5 + 3 = 8 and x only 0.1.
  const Aabb box = ShapeBounds(ShapeBox{Vec3(0, 0, 5), Vec3(3, 1, 0.1f), turn});
  EXPECT_NEAR(box.max.x, 0.1f, 1e-5f);
  EXPECT_NEAR(box.max.z, 8.0f, 1e-5f);
  EXPECT_NEAR(box.min.y, -1.0f, 1e-5f);
  const Aabb capsule = ShapeBounds(ShapeCapsule{Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f});
  EXPECT_EQ(capsule.min, Vec3(-0.5f, -0.5f, -0.5f));
  EXPECT_EQ(capsule.max, Vec3(0.5f, 2.5f, 0.5f));
}

TEST(CapsuleFromAxis, PlacesTheEndsAlongTheAxis) {
  // The axis length of 10 must not matter: the ends lie at z = 3 ± 0.75.
  const ShapeCapsule c = CapsuleFromAxis(Vec3(1, 2, 3), Vec3(0, 0, 10), 0.75f, 0.25f);
  EXPECT_EQ(c.a, Vec3(1, 2, 2.25f));
  EXPECT_EQ(c.b, Vec3(1, 2, 3.75f));
  EXPECT_EQ(c.radius, 0.25f);
  EXPECT_EQ(ShapeCenter(c), Vec3(1, 2, 3));
  // A zero axis has no direction, so the capsule stands along +y.
  const ShapeCapsule upright = CapsuleFromAxis(Vec3(0), Vec3(0), 1.0f, 0.25f);
  EXPECT_EQ(upright.b, Vec3(0, 1, 0));
}

}  // namespace
}  // namespace engine
