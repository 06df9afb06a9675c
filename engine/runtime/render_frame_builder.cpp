/*
 * Turns the present state of a world into one RenderFrame for the renderer. BuildRenderFrame runs
 * the collectors one after another; each walks a component list or the UI draw list and writes
 * into the frame, with cameras, meshes and world labels placed by RenderInterpolation at the given
 * alpha. Cameras and meshes are cleared and appended again, while labels and UI elements overwrite
 * old slots and the list is then cut to the new count. Decluttering follows the collectors because
 * it is handed the filled frame.
 */
#include "engine/runtime/render_frame_builder.h"

#include <variant>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_settings.h"
#include "engine/components/text_label.h"
#include "engine/debug/debug_draw.h"
#include "engine/render/camera_math.h"
#include "engine/render/screen_texts.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_interpolation.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

// World-space labels are authored in "pixels" like UI text: 100 of them make one unit.
constexpr float kWorldTextPixelsPerUnit = 100.0f;

// None gives nullopt, which CollectMeshes takes as nothing to draw. With no default case, a value
// outside the listed ones ends there too.
std::optional<PrimitiveMesh> ToPrimitive(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box:
      return PrimitiveMesh::Box;
    case MeshShape::Sphere:
      return PrimitiveMesh::Sphere;
    case MeshShape::Capsule:
      return PrimitiveMesh::Capsule;
    case MeshShape::Cylinder:
      return PrimitiveMesh::Cylinder;
    case MeshShape::Plane:
      return PrimitiveMesh::Plane;
    case MeshShape::Octahedron:
      return PrimitiveMesh::Octahedron;
    case MeshShape::Quad:
      return PrimitiveMesh::Quad;
    case MeshShape::None:
      break;
  }
  return std::nullopt;
}

// Center shares the last return with values the switch does not list, so an unexpected alignment
// comes out centred.
HorizontalAlign ToHorizontal(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
      return HorizontalAlign::Left;
    case TextAlignment::Right:
      return HorizontalAlign::Right;
    case TextAlignment::Center:
      break;
  }
  return HorizontalAlign::Center;
}

FillDirection ToFill(ImageFillDirection d) {
  switch (d) {
    case ImageFillDirection::RightToLeft:
      return FillDirection::RightToLeft;
    case ImageFillDirection::BottomToTop:
      return FillDirection::BottomToTop;
    case ImageFillDirection::TopToBottom:
      return FillDirection::TopToBottom;
    case ImageFillDirection::LeftToRight:
      break;
  }
  return FillDirection::LeftToRight;
}

ScreenRect ToRect(const UiScreenRect& r) {
  return ScreenRect{r.x, r.y, r.width, r.height};
}

// Kept between frames for its storage.
struct BuilderScratch {
  std::vector<UiDrawItem> ui;
};

// The element `n` of a list that is refilled in place (made when the list is shorter).
template <class T>
T& Slot(std::vector<T>& list, size_t n) {
  // Grows the list by one at most, so callers must ask for 0, 1, 2 and so on without gaps: in a
  // list of 3, n = 3 appends an element, but n = 4 would index past the end. Appending may move
  // the elements, so a returned reference must not be kept across the next call.
  if (n == list.size()) list.emplace_back();
  return list[n];
}

// A TextLabel under a canvas is UI text, drawn with the UI.
bool IsUiText(const SceneObject& object) {
  return RootCanvasOf(object) != nullptr;
}

void CollectCameras(World& world, const RenderInterpolation& poses, float alpha,
                    RenderFrame& frame) {
  for (const Component* c : world.ListInSceneOrder(Camera::List())) {
    const auto* camera = static_cast<const Camera*>(c);
    // Only starting values: PoseAt writes both on every path.
    Vec3 position(0.0f);
    Quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    poses.PoseAt(camera->Owner(), alpha, position, rotation);
    CameraView view;
    // Built from position and rotation alone, so the scale of the camera's own object does not
    // enter the view.
    view.view = ViewFromPose(position, rotation);
    view.fovYDegrees = camera->fieldOfView;
    view.nearPlane = camera->nearClip;
    view.farPlane = camera->farClip;
    view.depth = camera->depth;
    view.clearColor = camera->clearColor;
    view.clear = camera->background;
    view.clearDepth = camera->clearDepth;
    view.cullingMask = static_cast<LayerMask>(camera->cullingMask);
    frame.cameras.push_back(view);
  }
}

void CollectMeshes(World& world, const RenderInterpolation& poses, float alpha,
                   RenderFrame& frame) {
  for (const Component* c : world.ListInSceneOrder(MeshRenderer::List())) {
    const auto* renderer = static_cast<const MeshRenderer*>(c);
    const auto mesh = ToPrimitive(renderer->mesh);
    if (!mesh) continue;
    MeshDraw draw;
    draw.mesh = *mesh;
    // Without a shared material the draw keeps the one that MeshDraw starts with.
    if (const Material* m = renderer->SharedMaterial().get()) {
      draw.material = RenderMaterial{m->color, m->transparent, m->unlit};
    }
    draw.model = poses.ModelAt(renderer->Owner(), alpha);
    draw.layer = renderer->layer;
    frame.meshes.push_back(draw);
  }
}

void CollectWorldTexts(World& world, const RenderInterpolation& poses, float alpha,
                       RenderFrame& frame) {
  // Counts the labels kept, not the components visited, so a skipped label leaves no gap in the
  // slots.
  size_t count = 0;
  for (const Component* c : world.ListInSceneOrder(TextLabel::List())) {
    const auto* label = static_cast<const TextLabel*>(c);
    if (label->Text().empty() || IsUiText(label->Owner())) continue;
    // A reused slot still holds what an earlier frame put there, so every field that can differ
    // between labels has to be written here, or it would show another label's value.
    TextDraw3D& text = Slot(frame.texts, count++);
    text.utf8 = label->Text();  // assigned into the kept storage
    text.model = poses.ModelAt(label->Owner(), alpha);
    // A font size of 50 becomes 0.5 units.
    text.size = label->fontSize / kWorldTextPixelsPerUnit;
    text.color = label->color;
    text.horizontal = ToHorizontal(label->alignment);
    text.vertical = VerticalAlign::Middle;
    text.billboard = false;
    text.layer = 0;
    text.overlay = label->overlay;
    text.backing = label->backing;
  }
  // Drops what a longer earlier frame left behind: with 5 labels then and 3 now, elements 3 and 4
  // go.
  frame.texts.resize(count);
}

void CollectUiElements(World& world, RenderFrame& frame) {
  std::vector<UiDrawItem>& items = world.State<BuilderScratch>().ui;
  CollectUi(world, items);
  size_t count = 0;
  for (const UiDrawItem& item : items) {
    UiElement& element = Slot(frame.ui, count++);
    if (item.kind == UiDrawItem::Kind::Quad) {
      // The slot's quad is reused when it already holds one; emplace is for a new slot of the
      // other kind or an item whose kind changed since the last frame.
      UiQuad& quad = std::holds_alternative<UiQuad>(element) ? std::get<UiQuad>(element)
                                                             : element.emplace<UiQuad>();
      quad.rect = ToRect(item.rect);
      quad.color = item.color;
      // Reset first, because the slot may hold an earlier frame's sprite, and an item without a
      // sprite or without pixels must not show it.
      quad.sprite.reset();
      if (item.sprite) {
        // The pointer built below aims at the pixels but shares ownership with item.sprite, so no
        // pixels are copied and the sprite lives at least as long as the quad refers to it.
        if (const SpritePixels* pixels = item.sprite->Pixels()) {
          // Shares the sprite's lifetime: the renderer keeps one texture per sprite.
          quad.sprite = std::shared_ptr<const RgbaImage>(item.sprite, pixels);
        }
      }
      quad.fill = item.fill;
      quad.fillDirection = ToFill(item.direction);
      quad.sortingOrder = item.sortingOrder;
    } else {
      // Keeping the UiText that is already there also keeps its string's storage for the
      // assignment below; emplace would throw that away.
      UiText& text = std::holds_alternative<UiText>(element) ? std::get<UiText>(element)
                                                             : element.emplace<UiText>();
      text.utf8 = item.text;
      text.rect = ToRect(item.rect);
      text.fontSizePx = item.fontSize;
      text.color = item.color;
      text.horizontal = ToHorizontal(item.alignment);
      text.vertical = VerticalAlign::Middle;
      text.wrap = false;
      text.sortingOrder = item.sortingOrder;
    }
  }
  frame.ui.resize(count);
}

}  // namespace

void BuildRenderFrame(World& world, Vec2 screen, RenderFrame& frame, float alpha, bool declutter) {
  // Texts and UI elements are refilled in place, the other lists are plain values.
  frame.cameras.clear();
  frame.meshes.clear();
  frame.debugLines.clear();
  // If this call creates the system, it has no snapshots yet, so everything is drawn at its
  // current pose whatever alpha is.
  const RenderInterpolation& poses = RenderInterpolation::Of(world);
  CollectCameras(world, poses, alpha, frame);
  CollectMeshes(world, poses, alpha, frame);
  CollectWorldTexts(world, poses, alpha, frame);
  CollectUiElements(world, frame);
  // Borrowed for this call. While it is null, labels stay where they were collected, even with
  // declutter on.
  const FontAtlas* font = FrameFont::Of(world).atlas.get();
  if (declutter && font != nullptr) {
    DeclutterWorldTexts(frame, *font, static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  DebugDraw& debug = DebugDraw::Of(world);
  // Taken before Clear empties the collector, so a line appears in one built frame; a second build
  // with no new lines has none.
  frame.debugLines = debug.Lines();
  debug.Clear();

  const RenderSettings& look = RenderSettings::Of(world);
  frame.fog.enabled = look.fog;
  frame.fog.color = look.fogColor;
  frame.fog.mode = look.fogMode;
  frame.fog.density = look.fogDensity;
  frame.fog.start = look.fogStartDistance;
  frame.fog.end = look.fogEndDistance;
  // Seconds to milliseconds: 0.016 becomes 16.
  frame.frameTimeMs = world.FrameTime() * 1000.0f;
}

}  // namespace engine
