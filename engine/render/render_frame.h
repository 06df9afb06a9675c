#pragma once
// What the engine hands the renderer each frame: plain values, no scene graph.
//
// Conventions (shared by every renderer and by the code that fills a frame):
// - World and camera space are left-handed: x right, y up, +z forward. A camera looks along its
//   own +z, so `CameraView::view` is the inverse of the camera's world matrix
//   (see ViewFromPose in camera_math.h).
// - Screen space (UI rects, pointer positions) is in framebuffer pixels, x right, y up, origin at
//   the bottom-left corner.
// - Colours are display colours (no gamma conversion); alpha is straight, not premultiplied.
// - Everything in a RenderFrame is read during Renderer::Draw only; nothing is kept afterwards
//   except sprite textures, which live as long as their RgbaImage does.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/debug_line.h"
#include "engine/render/fog_mode.h"
#include "engine/render/rgba_image.h"

namespace engine {

// Unit primitives, centred on the origin of their model space:
// Box 1x1x1; Sphere diameter 1; Capsule 2 tall (along y) and 1 wide; Cylinder 2 tall (along y)
// and 1 wide; Plane 10x10 in the xz plane facing +y; Quad 1x1 in the xy plane facing -z (towards a
// camera that looks along +z); Octahedron with its six corners at distance 0.5 on the axes.
enum class PrimitiveMesh : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Octahedron };
inline constexpr int kPrimitiveMeshCount = 7;

// What the renderer needs of a material (the engine's Material asset carries the same three
// values); copied into each draw.
struct RenderMaterial {
  ColorRGBA color;
  // Alpha-blended with color.a, drawn after every opaque mesh, back to front, without writing
  // depth. Opaque materials ignore color.a.
  bool transparent = false;
  // The colour as it is, with no light (fog still applies).
  bool unlit = false;
  friend bool operator==(const RenderMaterial&, const RenderMaterial&) = default;
};

// A camera draws the meshes and texts whose layer bit is set in its cullingMask.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;
// Whether a camera with `mask` draws what stands on `layer` (a layer out of range: never).
inline bool LayerVisible(LayerMask mask, int layer) {
  return layer >= 0 && layer < kLayerCount && ((mask >> layer) & 1u) != 0;
}

struct MeshDraw {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  // By value: draws that share a material simply carry equal copies. The renderer batches by
  // mesh and shading (lit/unlit, opaque/transparent); the colour travels per instance, so any
  // number of draws of one mesh and shading cost one draw call.
  RenderMaterial material;
  Mat4 model{1.0f};  // model -> world: translation, rotation, scale (negative allowed); no shear
  int layer = 0;     // 0..31; out of range draws nothing
};

enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

// A world-space label (gates, barriers, the swarm count). The text lies in the model's xy plane,
// reading along +x with +y up, and faces -z: a camera looking along +z reads it the right way.
// The model origin is the anchor that the alignment refers to.
struct TextDraw3D {
  std::string utf8;
  Mat4 model{1.0f};
  float size = 1.0f;  // line height (lowest descender to highest ascender) in model units
  ColorRGBA color;
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  // Turn to face the camera (keeping the model's position and scale) instead of the model's
  // own orientation.
  bool billboard = false;
  int layer = 0;
  // Drawn after every other label of its camera, over the whole scene (no depth test), on a
  // plate of `backing` colour (none when its alpha is 0): a count that must stay readable.
  bool overlay = false;
  ColorRGBA backing{0.0f, 0.0f, 0.0f, 0.0f};
};

// In framebuffer pixels, origin bottom-left, y up.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Which part of a filled quad remains as `fill` drops from 1 to 0: LeftToRight keeps the left part.
enum class FillDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

struct UiQuad {
  ScreenRect rect;
  ColorRGBA color;  // multiplies the sprite's texels; the quad's colour when there is no sprite
  // Straight-alpha RGBA texels stretched over the rect; null draws a flat colour. The renderer
  // keeps one texture per RgbaImage for as long as the RgbaImage lives.
  std::shared_ptr<const RgbaImage> sprite;
  float fill = 1.0f;  // 0..1, the part of the rect (and of the sprite) that is drawn
  FillDirection fillDirection = FillDirection::LeftToRight;
  int sortingOrder = 0;
};

struct UiText {
  std::string utf8;  // '\n' starts a new line
  ScreenRect rect;   // the alignment places the text block inside this rect; it is not clipped
  float fontSizePx = 32.0f;  // line height, lowest descender to highest ascender
  ColorRGBA color;
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  bool wrap = false;  // break lines between words to fit rect.width
  int sortingOrder = 0;
};

// UI is drawn over every camera, in ascending sortingOrder, ties in the order of this list.
using UiElement = std::variant<UiQuad, UiText>;

// f = 1 keeps an object's colour, f = 0 is pure fog colour; d is the view depth (distance along
// the camera's forward axis). Linear: f = (end - d) / (end - start); Exponential:
// f = exp(-density * d); ExponentialSquared: f = exp(-(density * d)^2); f clamped to [0, 1].
struct FogSettings {
  bool enabled = false;
  ColorRGBA color{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode mode = FogMode::Linear;
  float density = 0.01f;
  float start = 0.0f;
  float end = 300.0f;
};

// One directional light plus ambient. Lit colour = material * (ambient + light * max(0, n.l)).
struct LightSettings {
  Vec3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels, world space; need not be unit
  ColorRGBA color{0.65f, 0.65f, 0.65f, 1.0f};
  ColorRGBA ambient{0.45f, 0.45f, 0.45f, 1.0f};
};

// Fractions of the framebuffer, origin bottom-left.
struct ViewportRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
};

struct CameraView {
  Mat4 view{1.0f};  // world -> camera (camera space: x right, y up, looking along +z)
  float fovYDegrees = 60.0f;
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  ViewportRect viewport;  // the aspect ratio comes from this rect in pixels
  int depth = 0;          // cameras draw in ascending depth, ties in list order
  bool clearColor = true;
  ColorRGBA clear{0.19f, 0.3f, 0.47f, 1.0f};
  bool clearDepth = true;
  LayerMask cullingMask = kAllLayers;
};

struct RenderFrame {
  std::vector<CameraView> cameras;
  std::vector<MeshDraw> meshes;
  std::vector<TextDraw3D> texts;
  std::vector<UiElement> ui;
  // Drawn only while debugOverlay is on, by every camera that sees layer 0.
  std::vector<DebugLine> debugLines;
  FogSettings fog;
  LightSettings light;
  bool debugOverlay = false;  // debug lines, frame time and draw calls
  float frameTimeMs = 0.0f;   // shown by the debug overlay

  // Empties every list but keeps their capacity, so a frame can be refilled without allocating.
  void Clear();
};

}  // namespace engine
