/*
 * Checks the path from a camera pose to pixels: ViewFromPose builds the view matrix, WorldToScreen
 * projects a world point through it, ProjectionMatrix fixes the depth range, and ViewportPixels
 * turns a fractional viewport into whole pixels. The camera looks along +z and screen coordinates
 * start at the bottom left.
 */
#include "engine/render/camera_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A portrait screen with aspect 0.5, so swapping width and height or ignoring the aspect shows up
// in the results.
constexpr int kWidth = 400;
constexpr int kHeight = 800;

CameraView CameraAt(Vec3 position, Vec3 eulerDegrees) {
  CameraView camera;
  camera.view = ViewFromPose(position, QuatFromEuler(eulerDegrees));
  camera.fovYDegrees = 60.0f;
  return camera;
}

TEST(WorldToScreen, MapsTheCamerasAxesOntoTheScreen) {
  const CameraView camera = CameraAt({0, 0, 0}, {0, 0, 0});
  const auto centre = WorldToScreen(camera, kWidth, kHeight, {0, 0, 10});
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, kWidth / 2.0f, 1e-3f);
  EXPECT_NEAR(centre->y, kHeight / 2.0f, 1e-3f);
  const auto right = WorldToScreen(camera, kWidth, kHeight, {1, 0, 10});
  const auto up = WorldToScreen(camera, kWidth, kHeight, {0, 1, 10});
  ASSERT_TRUE(right && up);
  EXPECT_GT(right->x, centre->x);  // +x is right: no mirroring
  EXPECT_GT(up->y, centre->y);     // +y is up, screen y grows upwards
  // A point behind the camera has no screen position, and the result is empty rather than a
  // mirrored point.
  EXPECT_FALSE(WorldToScreen(camera, kWidth, kHeight, {0, 0, -10}));
}

TEST(WorldToScreen, UsesTheVerticalFieldOfViewAndTheViewportAspect) {
  const CameraView camera = CameraAt({0, 0, 0}, {0, 0, 0});
  // tan(30 degrees) * 10 up is the top edge of a 60-degree view.
  const auto top =
      WorldToScreen(camera, kWidth, kHeight, {0, std::tan(glm::radians(30.0f)) * 10, 10});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->y, kHeight, 1e-2f);
  // Horizontally the half-width is tan(30) * aspect.
  const float aspect = static_cast<float>(kWidth) / kHeight;
  const auto edge =
      WorldToScreen(camera, kWidth, kHeight, {std::tan(glm::radians(30.0f)) * 10 * aspect, 0, 10});
  ASSERT_TRUE(edge);
  EXPECT_NEAR(edge->x, kWidth, 1e-2f);
}

TEST(ViewFromPose, FollowsTheCamerasPositionAndRotation) {
  // Turned 90 degrees about y, the camera looks along +x.
  const CameraView camera = CameraAt({5, 1, 0}, {0, 90, 0});
  // The point lies 10 units along +x from the camera at x = 5, so it must land in the middle of
  // the screen.
  const auto ahead = WorldToScreen(camera, kWidth, kHeight, {15, 1, 0});
  ASSERT_TRUE(ahead);
  EXPECT_NEAR(ahead->x, kWidth / 2.0f, 1e-2f);
  EXPECT_NEAR(ahead->y, kHeight / 2.0f, 1e-2f);
  EXPECT_FALSE(WorldToScreen(camera, kWidth, kHeight, {-5, 1, 0}));
  EXPECT_NEAR((camera.view * Vec4(15, 1, 0, 1)).z, 10.0f, 1e-4f);  // view depth
}

TEST(ProjectionMatrix, MapsNearAndFarPlanesToTheDepthRange) {
  CameraView camera;
  camera.nearPlane = 0.5f;
  camera.farPlane = 200.0f;
  const Mat4 projection = ProjectionMatrix(camera, 0.5f);
  // View depth is positive ahead of the camera, so the near plane is at z = +0.5 and not at the -z
  // of the usual OpenGL view space.
  const Vec4 nearPoint = projection * Vec4(0, 0, 0.5f, 1);
  const Vec4 farPoint = projection * Vec4(0, 0, 200.0f, 1);
  EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
}

// A zero field of view, negative planes in the wrong order and a zero aspect would each lead to a
// division by zero or a meaningless matrix. Every element must still be finite.
TEST(ProjectionMatrix, SurvivesUnusableCameraValues) {
  CameraView camera;
  camera.fovYDegrees = 0.0f;
  camera.nearPlane = -1.0f;
  camera.farPlane = -2.0f;
  const Mat4 projection = ProjectionMatrix(camera, 0.0f);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(projection[c][r]));
  }
}

TEST(ViewportPixels, RoundsAndClipsToTheFramebuffer) {
  EXPECT_EQ(ViewportPixels({0, 0, 1, 1}, 405, 720), (PixelRect{0, 0, 405, 720}));
  // Edges are rounded, not sizes: the lower edge at 360.5 becomes 361, and the height is what
  // remains up to 721, which is 360. Stacked viewports therefore meet without a gap or overlap.
  EXPECT_EQ(ViewportPixels({0, 0.5f, 1, 0.5f}, 405, 721), (PixelRect{0, 361, 405, 360}));
  // The rectangle reaches to 1.5 of the screen on both axes and is cut off at the framebuffer's
  // edge.
  EXPECT_EQ(ViewportPixels({0.5f, 0.5f, 1, 1}, 400, 800), (PixelRect{200, 400, 200, 400}));
  EXPECT_EQ(ViewportPixels({0.2f, 0, 0, 1}, 400, 800).width, 0);
}

}  // namespace
}  // namespace engine
