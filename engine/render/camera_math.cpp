/*
 * Turns a camera's pose and lens values into matrices and pixel positions. WorldToScreen ties the
 * steps together: ViewportPixels gives the rectangle and its aspect, and ProjectionMatrix takes
 * the eye-space point to clip space. The functions share no state.
 */
#include "engine/render/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Mat4 ViewFromPose(Vec3 position, Quat rotation) {
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::inverse(cameraToWorld);
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
  // The negated comparison also catches NaN, which a plain aspect <= 0 would let through.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  const float fov =
      std::clamp(std::isfinite(camera.fovYDegrees) ? camera.fovYDegrees : 60.0f, 1.0f, 179.0f);
  const float nearPlane =
      std::max(std::isfinite(camera.nearPlane) ? camera.nearPlane : 0.3f, 0.001f);
  float farPlane = std::isfinite(camera.farPlane) ? camera.farPlane : 1000.0f;
  // With near 0.3 and far 0.1 the far plane becomes 0.3003 + 0.001 = 0.3013, so the depth range
  // never collapses to zero.
  if (!(farPlane > nearPlane * 1.001f)) farPlane = nearPlane * 1.001f + 0.001f;
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
}

PixelRect ViewportPixels(const ViewportRect& viewport, int framebufferWidth,
                         int framebufferHeight) {
  // Edges are rounded, not widths, so neighbouring viewports meet without a gap: two halves of 101
  // pixels share edge 51 and are 51 and 50 wide.
  auto edge = [](float fraction, int size) {
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(f * static_cast<float>(size)));
  };
  const int x0 = edge(viewport.x, framebufferWidth);
  const int y0 = edge(viewport.y, framebufferHeight);
  const int x1 = edge(viewport.x + viewport.width, framebufferWidth);
  const int y1 = edge(viewport.y + viewport.height, framebufferHeight);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::optional<Vec2> WorldToScreen(const CameraView& camera, int framebufferWidth,
                                  int framebufferHeight, Vec3 world) {
  const PixelRect rect = ViewportPixels(camera.viewport, framebufferWidth, framebufferHeight);
  const float aspect = rect.height > 0 ? static_cast<float>(rect.width) / rect.height : 1.0f;
  const Vec4 eye = camera.view * Vec4(world, 1.0f);
  // The left-handed projection puts eye.z into clip.w, so this test also keeps points at or behind
  // the camera out of the division below.
  if (eye.z < std::max(camera.nearPlane, 0.001f)) return std::nullopt;
  const Vec4 clip = ProjectionMatrix(camera, aspect) * eye;
  const Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
  // Points off to the side are not rejected; they land outside the rectangle.
  return Vec2(static_cast<float>(rect.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(rect.width),
              static_cast<float>(rect.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(rect.height));
}

Mat4 BillboardModel(const Mat4& model, const Mat4& view) {
  // The first three columns of the inverse view are the camera's axes in world space.
  const Mat4 cameraToWorld = glm::inverse(view);
  Mat4 result(1.0f);
  for (int axis = 0; axis < 3; ++axis) {
    const float scale = glm::length(Vec3(model[axis]));
    result[axis] = Vec4(Normalize(Vec3(cameraToWorld[axis])) * scale, 0.0f);
  }
  result[3] = model[3];
  return result;
}

}  // namespace engine
