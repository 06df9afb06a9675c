#pragma once
// Matrices and viewports of a CameraView.

#include <optional>

#include "engine/render/render_frame.h"

namespace engine {

// The world -> camera matrix of a camera placed at `position` with `rotation`, looking along its
// rotated +z with its rotated +y up.
Mat4 ViewFromPose(Vec3 position, Quat rotation);

// Camera -> clip space for OpenGL's depth range [-1, 1]. Out-of-range values are made usable:
// aspect <= 0 becomes 1, the field of view is clamped to [1, 179] degrees, the near plane to at
// least 0.001 and the far plane to beyond the near one.
Mat4 ProjectionMatrix(const CameraView& camera, float aspect);

// A label's model matrix turned to face the camera of `view`: the camera's axes scaled by the
// lengths of the model's axes, at the model's position.
Mat4 BillboardModel(const Mat4& model, const Mat4& view);

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The camera's viewport in framebuffer pixels, clipped to the framebuffer (origin bottom-left).
PixelRect ViewportPixels(const ViewportRect& viewport, int framebufferWidth, int framebufferHeight);

// Where `world` appears in framebuffer pixels (x right, y up), or empty when it is behind the
// camera's near plane.
std::optional<Vec2> WorldToScreen(const CameraView& camera, int framebufferWidth,
                                  int framebufferHeight, Vec3 world);

}  // namespace engine
