#include "engine/render/screen_texts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "engine/render/camera_math.h"
#include "engine/render/render_plan.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"

namespace engine {

namespace {

// A box in the text's own plane (UI: pixels from the anchor; world: model units).
struct LocalBox {
  float left = std::numeric_limits<float>::max();
  float bottom = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  float top = std::numeric_limits<float>::lowest();
  bool Empty() const { return !(right > left) || !(top > bottom); }
  void Add(float x0, float y0, float x1, float y1) {
    left = std::min(left, x0);
    bottom = std::min(bottom, y0);
    right = std::max(right, x1);
    top = std::max(top, y1);
  }
};

LocalBox GlyphBox(const TextLayout& layout) {
  LocalBox box;
  for (const GlyphQuad& q : layout.quads) box.Add(q.left, q.bottom, q.right, q.top);
  return box;
}

bool Drawable(const UiText& text) {
  return text.fontSizePx > 0.0f && text.color.a > 0.0f && HasVisibleText(text.utf8);
}

bool Drawable(const TextDraw3D& text) {
  return text.size > 0.0f && text.color.a > 0.0f && HasVisibleText(text.utf8);
}

std::optional<ScreenRect> UiTextRect(const UiText& text, const FontAtlas& font) {
  const TextLayout layout = LayoutText(font, text.utf8,
                                       {text.fontSizePx, text.horizontal, text.vertical,
                                        text.wrap ? std::max(text.rect.width, 1.0f) : 0.0f});
  const LocalBox box = GlyphBox(layout);
  if (box.Empty()) return std::nullopt;
  const Vec2 anchor = UiTextAnchor(text);
  return ScreenRect{anchor.x + box.left, anchor.y + box.bottom, box.right - box.left,
                    box.top - box.bottom};
}

// Where a label's box lands through one camera: the whole projection and the viewport.
struct Projection {
  LocalBox screen;  // pixels, not clipped
  PixelRect viewport;
};

// The box's corners through the camera; empty when any corner is behind the near plane or
// beyond the far one (the renderer clips such a label, and a half-clipped label is not worth
// keeping apart).
std::optional<Projection> Project(const LocalBox& box, const Mat4& model, const CameraView& camera,
                                  int widthPx, int heightPx) {
  const PixelRect viewport = ViewportPixels(camera.viewport, widthPx, heightPx);
  if (viewport.width <= 0 || viewport.height <= 0) return std::nullopt;
  const float aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
  const Mat4 viewProj = ProjectionMatrix(camera, aspect) * camera.view;
  LocalBox screen;
  const Vec2 corners[4] = {
      {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}, {box.left, box.top}};
  for (const Vec2& c : corners) {
    const Vec4 clip = viewProj * (model * Vec4(c.x, c.y, 0.0f, 1.0f));
    if (!(clip.w > 0.0f) || clip.z < -clip.w || clip.z > clip.w) return std::nullopt;
    const float x = static_cast<float>(viewport.x) +
                    (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(viewport.width);
    const float y = static_cast<float>(viewport.y) +
                    (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(viewport.height);
    screen.Add(x, y, x, y);
  }
  return Projection{screen, viewport};
}

// The part of the projection inside its viewport, if any.
std::optional<ScreenRect> Clipped(const Projection& p) {
  LocalBox screen = p.screen;
  screen.left = std::max(screen.left, static_cast<float>(p.viewport.x));
  screen.bottom = std::max(screen.bottom, static_cast<float>(p.viewport.y));
  screen.right = std::min(screen.right, static_cast<float>(p.viewport.x + p.viewport.width));
  screen.top = std::min(screen.top, static_cast<float>(p.viewport.y + p.viewport.height));
  if (screen.Empty()) return std::nullopt;
  return ScreenRect{screen.left, screen.bottom, screen.right - screen.left,
                    screen.top - screen.bottom};
}

// Pixels by which the projection sticks out of its viewport on the left (negative) or the
// right (positive), and below (negative) or above (positive); zero when it is inside.
Vec2 Overhang(const Projection& p) {
  const float left = static_cast<float>(p.viewport.x) - p.screen.left;
  const float right = p.screen.right - static_cast<float>(p.viewport.x + p.viewport.width);
  const float bottom = static_cast<float>(p.viewport.y) - p.screen.bottom;
  const float top = p.screen.top - static_cast<float>(p.viewport.y + p.viewport.height);
  return Vec2(left > 0.0f ? -left : std::max(right, 0.0f),
              bottom > 0.0f ? -bottom : std::max(top, 0.0f));
}

// A label cut by the left or right edge of the screen reads as something else ("x1" for
// "x10"); a few pixels over the edge still read.
constexpr float kSideCutPx = 2.0f;

LocalBox WorldLabelBox(const TextDraw3D& text, const FontAtlas& font) {
  const TextLayout layout =
      LayoutText(font, text.utf8, {text.size, text.horizontal, text.vertical, 0.0f});
  LocalBox box = GlyphBox(layout);
  if (!box.Empty() && text.overlay) {
    const LabelBacking backing = BackingOf(layout, text.size);
    box.Add(backing.left, backing.bottom, backing.right, backing.top);
  }
  return box;
}

bool CoversViewport(const ViewportRect& outer, const ViewportRect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// Whether a camera drawn after `index` clears the colour over all of its viewport: nothing
// that `index` draws is left on the screen then. Cameras draw in ascending depth, ties in
// list order.
bool PaintedOver(const RenderFrame& frame, std::size_t index) {
  const CameraView& camera = frame.cameras[index];
  for (std::size_t j = 0; j < frame.cameras.size(); ++j) {
    const CameraView& later = frame.cameras[j];
    const bool after = later.depth > camera.depth || (later.depth == camera.depth && j > index);
    if (after && later.clearColor && CoversViewport(later.viewport, camera.viewport)) return true;
  }
  return false;
}

void AddWorldBoxes(const RenderFrame& frame, const FontAtlas& font, int widthPx, int heightPx,
                   std::vector<ScreenTextBox>& boxes) {
  for (std::uint32_t i = 0; i < frame.texts.size(); ++i) {
    const TextDraw3D& text = frame.texts[i];
    if (!Drawable(text)) continue;
    const LocalBox box = WorldLabelBox(text, font);
    if (box.Empty()) continue;
    for (std::size_t c = 0; c < frame.cameras.size(); ++c) {
      const CameraView& camera = frame.cameras[c];
      if (!LayerVisible(camera.cullingMask, text.layer) || PaintedOver(frame, c)) continue;
      const Mat4 model = text.billboard ? BillboardModel(text.model, camera.view) : text.model;
      const auto projection = Project(box, model, camera, widthPx, heightPx);
      if (!projection) continue;
      if (const auto rect = Clipped(*projection)) {
        const bool cut = std::abs(Overhang(*projection).x) > kSideCutPx;
        boxes.push_back(
            {ScreenTextBox::Source::World, i, *rect, ViewDepth(camera.view, model), cut});
      }
    }
  }
}

bool CoversScreen(const ScreenRect& r, int widthPx, int heightPx) {
  return r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= static_cast<float>(widthPx) - 0.5f &&
         r.y + r.height >= static_cast<float>(heightPx) - 0.5f;
}

constexpr float kDimmingAlpha = 0.5f;
constexpr float kBlockingAlpha = 0.33f;
// Labels closer than this many pixels read as one; keep a little air between them.
constexpr float kLabelGapPx = -2.0f;

}  // namespace

bool RectsOverlap(const ScreenRect& a, const ScreenRect& b, float slack) {
  return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > slack &&
         std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > slack;
}

std::vector<ScreenTextBox> ScreenTextBoxes(const RenderFrame& frame, const FontAtlas& font,
                                           int widthPx, int heightPx) {
  std::vector<ScreenTextBox> boxes;
  for (std::uint32_t i = 0; i < frame.ui.size(); ++i) {
    const auto* text = std::get_if<UiText>(&frame.ui[i]);
    if (text == nullptr || !Drawable(*text)) continue;
    if (const auto rect = UiTextRect(*text, font)) {
      boxes.push_back({ScreenTextBox::Source::Ui, i, *rect, 0.0f});
    }
  }
  AddWorldBoxes(frame, font, widthPx, heightPx, boxes);
  return boxes;
}

void KeepOverlaysOnScreen(RenderFrame& frame, const FontAtlas& font, int widthPx, int heightPx) {
  for (TextDraw3D& text : frame.texts) {
    if (!text.overlay || !Drawable(text)) continue;
    const LocalBox box = WorldLabelBox(text, font);
    if (box.Empty()) continue;
    for (std::size_t c = 0; c < frame.cameras.size(); ++c) {
      const CameraView& camera = frame.cameras[c];
      if (!LayerVisible(camera.cullingMask, text.layer) || PaintedOver(frame, c)) continue;
      const Mat4 model = text.billboard ? BillboardModel(text.model, camera.view) : text.model;
      const auto projection = Project(box, model, camera, widthPx, heightPx);
      if (!projection) break;
      const Vec2 overhang = Overhang(*projection);
      if (overhang == Vec2(0.0f)) break;
      // Move it along the camera's right and up axes by the overhang, in world units at its
      // depth: a pixel there spans 2 d tan(fov / 2) / viewport height.
      const float depth = ViewDepth(camera.view, model);
      const float halfFov = glm::radians(std::clamp(camera.fovYDegrees, 1.0f, 179.0f)) * 0.5f;
      const float unitsPerPixel =
          2.0f * depth * std::tan(halfFov) / static_cast<float>(projection->viewport.height);
      const Mat4 cameraToWorld = glm::inverse(camera.view);
      const Vec3 shift = (Normalize(Vec3(cameraToWorld[0])) * -overhang.x +
                          Normalize(Vec3(cameraToWorld[1])) * -overhang.y) *
                         unitsPerPixel;
      text.model[3] += Vec4(shift, 0.0f);
      break;  // the first camera that shows it decides
    }
  }
}

void DeclutterWorldTexts(RenderFrame& frame, const FontAtlas& font, int widthPx, int heightPx) {
  if (frame.texts.empty()) return;
  KeepOverlaysOnScreen(frame, font, widthPx, heightPx);
  std::vector<ScreenRect> kept;
  for (const UiElement& element : frame.ui) {
    const auto* quad = std::get_if<UiQuad>(&element);
    if (quad == nullptr || !QuadIsVisible(*quad) || quad->color.a < kBlockingAlpha) continue;
    if (quad->color.a >= kDimmingAlpha && CoversScreen(quad->rect, widthPx, heightPx)) {
      frame.texts.clear();
      return;
    }
    if (!CoversScreen(quad->rect, widthPx, heightPx)) kept.push_back(quad->rect);
  }
  std::vector<ScreenTextBox> boxes = ScreenTextBoxes(frame, font, widthPx, heightPx);
  std::vector<ScreenTextBox> labels;
  std::vector<ScreenTextBox> overlays;
  std::vector<ScreenRect> uiTexts;
  for (const ScreenTextBox& box : boxes) {
    if (box.source == ScreenTextBox::Source::Ui) {
      kept.push_back(box.rect);
      uiTexts.push_back(box.rect);
    } else if (frame.texts[box.index].overlay) {
      overlays.push_back(box);
    } else {
      labels.push_back(box);
    }
  }
  std::vector<bool> drop(frame.texts.size(), false);
  // A screen's text is drawn over the scene: an overlay label under one would make both
  // unreadable, so it goes for as long as they meet.
  for (const ScreenTextBox& overlay : overlays) {
    const bool underText = std::any_of(uiTexts.begin(), uiTexts.end(), [&](const ScreenRect& r) {
      return RectsOverlap(overlay.rect, r, kLabelGapPx);
    });
    if (underText) {
      drop[overlay.index] = true;
    } else {
      kept.push_back(overlay.rect);
    }
  }
  std::stable_sort(
      labels.begin(), labels.end(),
      [](const ScreenTextBox& a, const ScreenTextBox& b) { return a.depth < b.depth; });
  for (const ScreenTextBox& label : labels) {
    if (drop[label.index]) continue;
    if (label.cutAtSide) {
      drop[label.index] = true;
      continue;
    }
    const bool hit = std::any_of(kept.begin(), kept.end(), [&](const ScreenRect& r) {
      return RectsOverlap(label.rect, r, kLabelGapPx);
    });
    if (hit) {
      drop[label.index] = true;
    } else {
      kept.push_back(label.rect);
    }
  }
  std::uint32_t next = 0;
  std::erase_if(frame.texts, [&](const TextDraw3D&) { return drop[next++]; });
}

}  // namespace engine
