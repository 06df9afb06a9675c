#include "engine/render/render_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/render/camera_math.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"

namespace engine {
namespace {

constexpr int kDebugLineLayer = 0;  // debug lines belong to the default layer

bool IsMirrored(const Mat4& model) {
  // Only the upper 3x3 counts, so position has no effect. A scale of (-1, 1, 1) gives -1 and is
  // mirrored; (-1, -1, 1) gives +1 and is not, since two flips cancel.
  return glm::determinant(glm::mat3(model)) < 0.0f;
}

// Batch keys are small integers so that opaque grouping is a counting sort.
constexpr int kShadingVariants = 4;  // unlit x mirrored
int OpaqueKey(const MeshDraw& draw) {
  // Mesh 2, unlit and not mirrored, gives 2 * 4 + 2 + 0 = 10. Callers must drop out-of-range
  // meshes first, since the key indexes fixed-size arrays.
  return static_cast<int>(draw.mesh) * kShadingVariants + (draw.material.unlit ? 2 : 0) +
         (IsMirrored(draw.model) ? 1 : 0);
}
constexpr int kOpaqueKeys = kPrimitiveMeshCount * kShadingVariants;

MeshBatch BatchFor(const MeshDraw& draw, bool transparent) {
  MeshBatch batch;
  batch.mesh = draw.mesh;
  batch.unlit = draw.material.unlit;
  batch.transparent = transparent;
  batch.mirrored = IsMirrored(draw.model);
  return batch;
}

// Farthest first; equal depths keep their order in the frame (the index breaks the tie, so
// an unstable sort gives the stable order without a stable sort's buffer). A NaN depth
// counts as the nearest.
void SortBackToFront(std::vector<std::pair<float, std::uint32_t>>& entries) {
  for (auto& entry : entries) {
    // A NaN would break the strict ordering std::sort requires, which is undefined behaviour;
    // negative infinity sorts last.
    if (std::isnan(entry.first)) entry.first = -std::numeric_limits<float>::infinity();
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
}

bool SameBatch(const MeshBatch& a, const MeshBatch& b) {
  return a.mesh == b.mesh && a.unlit == b.unlit && a.mirrored == b.mirrored;
}

void PlanMeshes(const RenderFrame& frame, const CameraView& camera, CameraPass& pass,
                std::vector<std::pair<float, std::uint32_t>>& transparent) {
  // Counts go one slot up so that the running sum turns them into range starts. Keys 0, 2, 0 put 2
  // in slot 1 and 1 in slot 3; the sum gives 0, 2, 2, 3, so key 0 owns [0, 2), key 1 nothing and
  // key 2 [2, 3).
  std::array<std::uint32_t, kOpaqueKeys + 1> start{};
  transparent.clear();
  for (std::uint32_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshDraw& draw = frame.meshes[i];
    if (!LayerVisible(camera.cullingMask, draw.layer)) continue;
    if (static_cast<int>(draw.mesh) >= kPrimitiveMeshCount) continue;
    if (draw.material.transparent) {
      // Zero alpha skips a draw only when its material is marked transparent; an opaque one is
      // still planned.
      if (draw.material.color.a > 0.0f)
        transparent.emplace_back(ViewDepth(camera.view, draw.model), i);
    } else {
      ++start[OpaqueKey(draw) + 1];
    }
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  const std::uint32_t opaqueCount = start[kOpaqueKeys];
  pass.instances.resize(opaqueCount);
  std::array<std::uint32_t, kOpaqueKeys> cursor{};
  std::copy_n(start.begin(), kOpaqueKeys, cursor.begin());
  // This loop must filter exactly as the counting loop did, or a cursor would run into the next
  // key's range. Walking the list in order keeps submission order within a key.
  for (std::uint32_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshDraw& draw = frame.meshes[i];
    if (!LayerVisible(camera.cullingMask, draw.layer) || draw.material.transparent) continue;
    if (static_cast<int>(draw.mesh) >= kPrimitiveMeshCount) continue;
    pass.instances[cursor[OpaqueKey(draw)]++] = i;
  }
  for (int key = 0; key < kOpaqueKeys; ++key) {
    if (start[key + 1] == start[key]) continue;
    // The first draw can describe the whole range, because equal keys mean equal mesh, unlit and
    // mirrored.
    MeshBatch batch = BatchFor(frame.meshes[pass.instances[start[key]]], false);
    batch.first = start[key];
    batch.count = start[key + 1] - start[key];
    pass.opaque.push_back(batch);
  }

  SortBackToFront(transparent);
  for (const auto& [depth, index] : transparent) {
    const MeshBatch batch = BatchFor(frame.meshes[index], true);
    const auto position = static_cast<std::uint32_t>(pass.instances.size());
    pass.instances.push_back(index);
    // Only neighbours merge, as joining across a different batch would break the depth order: A,
    // A, B, A becomes runs of 2, 1 and 1.
    if (!pass.transparent.empty() && SameBatch(pass.transparent.back(), batch)) {
      ++pass.transparent.back().count;
    } else {
      MeshBatch added = batch;
      added.first = position;
      added.count = 1;
      pass.transparent.push_back(added);
    }
  }
}

void PlanTexts(const RenderFrame& frame, const CameraView& camera, CameraPass& pass,
               std::vector<std::pair<float, std::uint32_t>>& texts) {
  texts.clear();
  for (std::uint32_t i = 0; i < frame.texts.size(); ++i) {
    const TextDraw3D& text = frame.texts[i];
    // The negated comparison also rejects a NaN size.
    if (!LayerVisible(camera.cullingMask, text.layer) || !(text.size > 0.0f) ||
        text.color.a <= 0.0f || !HasVisibleText(text.utf8)) {
      continue;
    }
    texts.emplace_back(ViewDepth(camera.view, text.model), i);
  }
  SortBackToFront(texts);
  // Overlay labels go last (still back to front among themselves): they draw over the rest.
  for (const bool overlay : {false, true}) {
    for (const auto& entry : texts) {
      if (frame.texts[entry.second].overlay != overlay) continue;
      pass.texts.push_back(entry.second);
      if (overlay) ++pass.overlayTexts;
    }
  }
}

bool UiVisible(const UiElement& element) {
  if (const auto* quad = std::get_if<UiQuad>(&element)) return QuadIsVisible(*quad);
  const auto& text = std::get<UiText>(element);
  return text.fontSizePx > 0.0f && text.color.a > 0.0f && HasVisibleText(text.utf8);
}

const RgbaImage* UiTexture(const UiElement& element) {
  const auto* quad = std::get_if<UiQuad>(&element);
  // A quad whose sprite is not usable is batched like a flat one.
  if (quad == nullptr || !SpriteIsUsable(quad->sprite.get())) return nullptr;
  return quad->sprite.get();
}

int SortingOrder(const UiElement& element) {
  return std::visit([](const auto& e) { return e.sortingOrder; }, element);
}

void PlanUi(const RenderFrame& frame, FramePlan& plan) {
  for (std::uint32_t i = 0; i < frame.ui.size(); ++i) {
    if (UiVisible(frame.ui[i])) plan.uiOrder.push_back(i);
  }
  // Ascending sorting order, ties in list order (the index breaks them: no stable sort's
  // buffer needed).
  std::sort(plan.uiOrder.begin(), plan.uiOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int oa = SortingOrder(frame.ui[a]);
    const int ob = SortingOrder(frame.ui[b]);
    return oa != ob ? oa < ob : a < b;
  });
  for (std::uint32_t n = 0; n < plan.uiOrder.size(); ++n) {
    const RgbaImage* texture = UiTexture(frame.ui[plan.uiOrder[n]]);
    // Batches are runs of the sorted order, so sorting is never undone to save a draw: textures
    // null, null, S, null give {null, 0, 2}, {S, 2, 1}, {null, 3, 1}.
    if (!plan.uiBatches.empty() && plan.uiBatches.back().sprite == texture) {
      ++plan.uiBatches.back().count;
    } else {
      plan.uiBatches.push_back({texture, n, 1});
    }
  }
}

// Passes a frame no longer needs keep their lists' storage among the spares, for the next
// frame that has that many cameras again (a camera that comes and goes costs nothing).
void ResizePasses(FramePlan& plan, std::size_t count, std::size_t frameCameras) {
  plan.passes.reserve(frameCameras);
  plan.sparePasses.reserve(frameCameras);
  while (plan.passes.size() > count) {
    plan.sparePasses.push_back(std::move(plan.passes.back()));
    plan.passes.pop_back();
  }
  while (plan.passes.size() < count) {
    if (plan.sparePasses.empty()) {
      plan.passes.emplace_back();
    } else {
      plan.passes.push_back(std::move(plan.sparePasses.back()));
      plan.sparePasses.pop_back();
    }
  }
}

}  // namespace

float ViewDepth(const Mat4& view, const Mat4& model) {
  // Column 3 of the model is its origin. The descending sort in SortBackToFront takes a larger
  // value as farther away.
  return (view * model[3]).z;
}

int FramePlan::DrawCalls() const {
  int calls = MeshBatches() + static_cast<int>(uiBatches.size()) + (overlayText ? 1 : 0);
  for (const CameraPass& pass : passes) {
    // Five texts with two overlays cost two calls; two texts that are both overlays cost one.
    const bool plain = pass.texts.size() > pass.overlayTexts;
    calls += (plain ? 1 : 0) + (pass.overlayTexts > 0 ? 1 : 0) + (pass.debugLines ? 1 : 0);
  }
  return calls;
}

int FramePlan::MeshBatches() const {
  int batches = 0;
  for (const CameraPass& pass : passes) {
    batches += static_cast<int>(pass.opaque.size() + pass.transparent.size());
  }
  return batches;
}

void PlanFrame(const RenderFrame& frame, int framebufferWidth, int framebufferHeight,
               FramePlan& plan) {
  std::vector<std::uint32_t>& cameraOrder = plan.scratchCameras;
  cameraOrder.clear();
  cameraOrder.reserve(frame.cameras.capacity());
  for (std::uint32_t i = 0; i < frame.cameras.size(); ++i) {
    const PixelRect rect =
        ViewportPixels(frame.cameras[i].viewport, framebufferWidth, framebufferHeight);
    if (rect.width > 0 && rect.height > 0) cameraOrder.push_back(i);
  }
  std::sort(cameraOrder.begin(), cameraOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int da = frame.cameras[a].depth;
    const int db = frame.cameras[b].depth;
    return da != db ? da < db : a < b;
  });

  ResizePasses(plan, cameraOrder.size(), frame.cameras.capacity());
  // Every list is reserved to the most the frame's lists can hold (their capacity, not this
  // frame's count: a reserve to the exact count would reallocate whenever the count creeps
  // up by one). A plan then grows only when the frame's own lists grow, never because a
  // camera turned towards more of what was already there or a camera came back.
  const std::size_t meshes = frame.meshes.capacity();
  const std::size_t texts = frame.texts.capacity();
  plan.scratchDepths.reserve(std::max(meshes, texts));
  for (std::size_t n = 0; n < cameraOrder.size(); ++n) {
    CameraPass& pass = plan.passes[n];
    const CameraView& camera = frame.cameras[cameraOrder[n]];
    pass.camera = cameraOrder[n];
    pass.instances.clear();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.texts.clear();
    pass.overlayTexts = 0;
    pass.instances.reserve(meshes);
    pass.opaque.reserve(std::min<std::size_t>(meshes, kOpaqueKeys));
    pass.transparent.reserve(meshes);
    pass.texts.reserve(texts);
    PlanMeshes(frame, camera, pass, plan.scratchDepths);
    PlanTexts(frame, camera, pass, plan.scratchDepths);
    pass.debugLines = frame.debugOverlay && !frame.debugLines.empty() &&
                      LayerVisible(camera.cullingMask, kDebugLineLayer);
  }
  plan.uiOrder.clear();
  plan.uiBatches.clear();
  plan.uiOrder.reserve(frame.ui.capacity());
  plan.uiBatches.reserve(frame.ui.capacity());
  PlanUi(frame, plan);
  plan.overlayText = frame.debugOverlay;
}

}  // namespace engine
