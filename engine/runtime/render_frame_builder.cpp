#include "engine/runtime/render_frame_builder.h"

#include "engine/assets/sprite.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_settings.h"
#include "engine/components/text_label.h"
#include "engine/debug/debug_draw.h"
#include "engine/render/camera_math.h"
#include "engine/render/screen_texts.h"
#include "engine/runtime/frame_font.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

// World-space labels are authored in "pixels" like UI text: 100 of them make one unit.
constexpr float kWorldTextPixelsPerUnit = 100.0f;

std::optional<PrimitiveMesh> ToPrimitive(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box: return PrimitiveMesh::Box;
    case MeshShape::Sphere: return PrimitiveMesh::Sphere;
    case MeshShape::Capsule: return PrimitiveMesh::Capsule;
    case MeshShape::Cylinder: return PrimitiveMesh::Cylinder;
    case MeshShape::Plane: return PrimitiveMesh::Plane;
    case MeshShape::Octahedron: return PrimitiveMesh::Octahedron;
    case MeshShape::Quad: return PrimitiveMesh::Quad;
    case MeshShape::None: break;
  }
  return std::nullopt;
}

HorizontalAlign ToHorizontal(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left: return HorizontalAlign::Left;
    case TextAlignment::Right: return HorizontalAlign::Right;
    case TextAlignment::Center: break;
  }
  return HorizontalAlign::Center;
}

FillDirection ToFill(ImageFillDirection d) {
  switch (d) {
    case ImageFillDirection::RightToLeft: return FillDirection::RightToLeft;
    case ImageFillDirection::BottomToTop: return FillDirection::BottomToTop;
    case ImageFillDirection::TopToBottom: return FillDirection::TopToBottom;
    case ImageFillDirection::LeftToRight: break;
  }
  return FillDirection::LeftToRight;
}

ScreenRect ToRect(const UiScreenRect& r) { return ScreenRect{r.x, r.y, r.width, r.height}; }

void CollectScene(SceneObject& object, RenderFrame& frame) {
  if (!object.ActiveInHierarchy()) return;
  for (Component* c : object.Components()) {
    if (!c->IsLive()) continue;
    if (auto* camera = dynamic_cast<Camera*>(c)) {
      CameraView view;
      view.view = ViewFromPose(object.Position(), object.Rotation());
      view.fovYDegrees = camera->fieldOfView;
      view.nearPlane = camera->nearClip;
      view.farPlane = camera->farClip;
      view.depth = camera->depth;
      view.clearColor = camera->clearColor;
      view.clear = camera->background;
      view.clearDepth = camera->clearDepth;
      view.cullingMask = static_cast<LayerMask>(camera->cullingMask);
      frame.cameras.push_back(view);
    } else if (auto* renderer = dynamic_cast<MeshRenderer*>(c)) {
      const auto mesh = ToPrimitive(renderer->mesh);
      if (!mesh) continue;
      MeshDraw draw;
      draw.mesh = *mesh;
      if (const Material* m = renderer->SharedMaterial().get()) {
        draw.material = RenderMaterial{m->color, m->transparent, m->unlit};
      }
      draw.model = object.LocalToWorld();
      draw.layer = renderer->layer;
      frame.meshes.push_back(draw);
    } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
      if (label->Text().empty() || RootCanvasOf(object) != nullptr) continue;  // UI text
      TextDraw3D text;
      text.utf8 = label->Text();
      text.model = object.LocalToWorld();
      text.size = label->fontSize / kWorldTextPixelsPerUnit;
      text.color = label->color;
      text.horizontal = ToHorizontal(label->alignment);
      text.overlay = label->overlay;
      text.backing = label->backing;
      frame.texts.push_back(std::move(text));
    }
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) CollectScene(*object.Child(i), frame);
}

}  // namespace

void BuildRenderFrame(World& world, Vec2 screen, RenderFrame& frame) {
  frame.Clear();
  for (SceneObject* root : world.Roots()) CollectScene(*root, frame);

  for (const UiDrawItem& item : CollectUi(world)) {
    if (item.kind == UiDrawItem::Kind::Quad) {
      UiQuad quad;
      quad.rect = ToRect(item.rect);
      quad.color = item.color;
      if (item.sprite) {
        if (const SpritePixels* pixels = item.sprite->Pixels()) {
          // Shares the sprite's lifetime: the renderer keeps one texture per sprite.
          quad.sprite = std::shared_ptr<const RgbaImage>(item.sprite, pixels);
        }
      }
      quad.fill = item.fill;
      quad.fillDirection = ToFill(item.direction);
      quad.sortingOrder = item.sortingOrder;
      frame.ui.emplace_back(std::move(quad));
    } else {
      UiText text;
      text.utf8 = item.text;
      text.rect = ToRect(item.rect);
      text.fontSizePx = item.fontSize;
      text.color = item.color;
      text.horizontal = ToHorizontal(item.alignment);
      text.sortingOrder = item.sortingOrder;
      frame.ui.emplace_back(std::move(text));
    }
  }

  if (const FontAtlas* font = FrameFont::Of(world).atlas.get()) {
    DeclutterWorldTexts(frame, *font, static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  DebugDraw& debug = DebugDraw::Of(world);
  frame.debugLines = debug.Lines();
  debug.Clear();

  const RenderSettings& look = RenderSettings::Of(world);
  frame.fog.enabled = look.fog;
  frame.fog.color = look.fogColor;
  frame.fog.mode = look.fogMode;
  frame.fog.density = look.fogDensity;
  frame.fog.start = look.fogStartDistance;
  frame.fog.end = look.fogEndDistance;
  frame.frameTimeMs = world.FrameTime() * 1000.0f;
}

}  // namespace engine
