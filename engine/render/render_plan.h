#pragma once
// What a frame turns into before any GPU work: camera passes in order, instanced batches, the
// UI draw order and its batches. Every renderer draws from the same plan, so the headless
// renderer's draw-call count is the real one.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/render_frame.h"

namespace engine {

// Draws that share mesh and shading become one instanced draw; each instance carries its own
// model matrix and colour.
struct MeshBatch {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  bool unlit = false;
  bool transparent = false;
  bool mirrored = false;    // negative-determinant models: their triangles wind the other way
  std::uint32_t first = 0;  // range in CameraPass::instances
  std::uint32_t count = 0;
};

struct CameraPass {
  std::uint32_t camera = 0;              // index in RenderFrame::cameras
  std::vector<std::uint32_t> instances;  // indices in RenderFrame::meshes, batch after batch
  std::vector<MeshBatch> opaque;         // grouped by mesh and shading, submission order within
  std::vector<MeshBatch> transparent;    // back to front; consecutive equal draws merge
  std::vector<std::uint32_t> texts;      // indices in RenderFrame::texts, back to front
  std::uint32_t overlayTexts = 0;        // the last ones of `texts` are overlay labels
  bool debugLines = false;  // the overlay is on, there are lines, the camera sees layer 0
};

struct UiBatch {
  const RgbaImage* sprite = nullptr;  // null: the font atlas (texts and flat quads)
  std::uint32_t first = 0;            // range in FramePlan::uiOrder
  std::uint32_t count = 0;
};

struct FramePlan {
  std::vector<CameraPass> passes;      // ascending camera depth, ties in list order
  std::vector<std::uint32_t> uiOrder;  // indices in RenderFrame::ui; invisible ones left out
  std::vector<UiBatch> uiBatches;
  bool overlayText = false;
  // Working storage of PlanFrame, kept so that planning a frame allocates nothing once the
  // lists have their size.
  std::vector<std::uint32_t> scratchCameras;
  std::vector<std::pair<float, std::uint32_t>> scratchDepths;
  std::vector<CameraPass> sparePasses;  // passes of earlier frames with more cameras

  // One per mesh batch, one per pass with texts (two when it has overlay and other labels), one per
  // pass with lines, one per UI batch and one for the overlay text.
  int DrawCalls() const;
  int MeshBatches() const;
};

// Fills `plan` from `frame`, reusing its storage. Cameras with an empty viewport are left out.
void PlanFrame(const RenderFrame& frame, int framebufferWidth, int framebufferHeight,
               FramePlan& plan);

// Depth along the camera's view axis of a model's origin.
float ViewDepth(const Mat4& view, const Mat4& model);

}  // namespace engine
