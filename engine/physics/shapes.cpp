/*
 * Decides whether a collider shape can be used, words the reason when it cannot, and derives a
 * shape's centre and bounds by way of its convex core. The yes-or-no test comes first and builds
 * no text, so strings are put together only for a refused shape. The reason names the first bad
 * field in the order the checks run, and an empty string means no problem.
 */
#include "engine/physics/shapes.h"

#include "engine/physics/convex_core.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

using namespace shape_checks;

// As a stream writes a float by default: six significant digits, %g. (No streams here: they
// bring the locales into the web build.)
std::string Describe(float v) {
  char text[32];
  // The longest text for a finite float, such as -1.17549e-38, has 12 characters, so the buffer
  // does not cut it short.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

std::string Describe(Vec3 v) {
  return "(" + Describe(v.x) + ", " + Describe(v.y) + ", " + Describe(v.z) + ")";
}

std::string PointProblem(const char* what, Vec3 p) {
  if (IsUsablePoint(p)) return {};
  return std::string(what) + " is " + Describe(p) + " (each coordinate must be finite and within " +
         Describe(kMaxShapeCoordinate) + ")";
}

std::string SizeProblem(const char* what, float v) {
  if (IsUsableSize(v)) return {};
  return std::string(what) + " is " + Describe(v) + " (must be finite and >= 0)";
}

// The messages test the same predicates as IsUsable, field by field.
std::string Validate(const ShapeSphere& s) {
  std::string problem = PointProblem("sphere center", s.center);
  if (problem.empty()) problem = SizeProblem("sphere radius", s.radius);
  return problem;
}

std::string Validate(const ShapeBox& b) {
  std::string problem = PointProblem("box center", b.center);
  if (problem.empty()) problem = SizeProblem("box half extent x", b.halfExtents.x);
  if (problem.empty()) problem = SizeProblem("box half extent y", b.halfExtents.y);
  if (problem.empty()) problem = SizeProblem("box half extent z", b.halfExtents.z);
  // The test is on squared length, from 1e-12 up: (2, 0, 0, 0) gives 4 and passes, while
  // components of 1e20 overflow to infinity and are refused.
  if (problem.empty() && !IsUsableRotation(b.rotation)) {
    problem = "box rotation (w " + Describe(b.rotation.w) + ", x " + Describe(b.rotation.x) +
              ", y " + Describe(b.rotation.y) + ", z " + Describe(b.rotation.z) +
              ") is not a rotation (zero or not finite)";
  }
  return problem;
}

std::string Validate(const ShapeCapsule& c) {
  std::string problem = PointProblem("capsule end a", c.a);
  if (problem.empty()) problem = PointProblem("capsule end b", c.b);
  if (problem.empty()) problem = SizeProblem("capsule radius", c.radius);
  return problem;
}

}  // namespace

bool IsUsableShape(const Shape& shape) {
  return std::visit([](const auto& s) { return IsUsable(s); }, shape);
}

// Validate must test every field IsUsable does; if it missed one, a refused shape would come back
// with an empty string and pass as usable.
std::string ValidateShape(const Shape& shape) {
  if (IsUsableShape(shape)) return {};
  return std::visit([](const auto& s) { return Validate(s); }, shape);
}

Vec3 ShapeCenter(const Shape& shape) {
  return CoreCenter(MakeCore(shape));
}

// Like ShapeCenter, this does not call IsUsableShape itself.
Aabb ShapeBounds(const Shape& shape) {
  return CoreBounds(MakeCore(shape));
}

}  // namespace engine
