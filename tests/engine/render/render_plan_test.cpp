/*
 * Checks how a frame's cameras, meshes, texts, lines and UI become a plan of draw calls. The
 * planning tests build a RenderFrame, pass it with a pixel size to PlanFrame, and read the
 * FramePlan it fills. A pass belongs to one camera; its batches are ranges (first, count) into the
 * pass's instances, whose values are positions in the frame's mesh list. Expected numbers are
 * therefore push order, so reordering the push_back calls changes them. Several tests plan into
 * one FramePlan repeatedly, because a plan must carry nothing over. The last two tests check the
 * totals a renderer reports and the wording of the overlay line.
 */
#include "engine/render/render_plan.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera_math.h"
#include "engine/render/null_renderer.h"

namespace engine {
namespace {

constexpr int kWidth = 405;
constexpr int kHeight = 720;

// A pure translation, which keeps the winding of the triangles; a test that wants a mirrored draw
// has to scale the matrix afterwards.
Mat4 At(Vec3 p) {
  return glm::translate(Mat4(1.0f), p);
}

// The default position lies 10 units straight ahead of the camera that OneCameraFrame adds, and
// the default layer is 0.
MeshDraw Draw(PrimitiveMesh mesh, RenderMaterial material, Vec3 position = {0, 0, 10},
              int layer = 0) {
  return {mesh, material, At(position), layer};
}

RenderFrame OneCameraFrame() {
  RenderFrame frame;
  frame.cameras.push_back(CameraView{});  // at the origin, looking along +z
  return frame;
}

// The flag after the colour marks a material as transparent and the next one as unlit. kBlue
// leaves both at their defaults and is planned as opaque; kGlass sets the first.
const RenderMaterial kBlue{{0.2f, 0.4f, 1.0f, 1.0f}};
const RenderMaterial kGlass{{1.0f, 1.0f, 1.0f, 0.5f}, true};

TEST(PlanFrame, AWholeSwarmOfEqualMembersIsOneDrawCall) {
  RenderFrame frame = OneCameraFrame();
  for (int i = 0; i < 251; ++i) {
    // The members spread from x = 0 to x = 25 at the same depth, and all 251 are expected in the
    // batch, so their positions must not split it.
    frame.meshes.push_back(Draw(PrimitiveMesh::Capsule, kBlue, {i * 0.1f, 0, 10}));
  }
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  ASSERT_EQ(plan.passes.size(), 1u);
  ASSERT_EQ(plan.passes[0].opaque.size(), 1u);
  EXPECT_EQ(plan.passes[0].opaque[0].count, 251u);
  EXPECT_EQ(plan.DrawCalls(), 1);
}

TEST(PlanFrame, ColourTravelsPerInstanceSoOnlyMeshAndShadingSplitBatches) {
  RenderFrame frame = OneCameraFrame();
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue));
  frame.meshes.push_back(
      Draw(PrimitiveMesh::Box, RenderMaterial{{1, 0, 0, 1}}));  // other colour: same batch
  frame.meshes.push_back(Draw(PrimitiveMesh::Sphere, kBlue));   // other mesh
  frame.meshes.push_back(
      Draw(PrimitiveMesh::Box, RenderMaterial{{1, 0, 0, 1}, false, true}));  // unlit
  MeshDraw mirrored = Draw(PrimitiveMesh::Box, kBlue);
  // Scaling one axis by -1 turns the sign of the determinant, which reverses the order in which
  // triangle corners appear. One draw call has one front-face setting, so this box can't join the
  // other lit boxes.
  mirrored.model = glm::scale(mirrored.model, Vec3(-1, 1, 1));
  frame.meshes.push_back(mirrored);  // winds the other way
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  const CameraPass& pass = plan.passes[0];
  // Five draws give four batches: the two lit boxes together, then the sphere, the unlit box and
  // the mirrored box on their own.
  ASSERT_EQ(pass.opaque.size(), 4u);
  EXPECT_EQ(pass.opaque[0].mesh, PrimitiveMesh::Box);
  EXPECT_EQ(pass.opaque[0].count, 2u);
  // Submission order is kept inside a batch.
  EXPECT_EQ(pass.instances[pass.opaque[0].first], 0u);
  EXPECT_EQ(pass.instances[pass.opaque[0].first + 1], 1u);
  // The flags are added as 0 or 1, so the test does not depend on where these two batches stand in
  // the list.
  int mirroredBatches = 0, unlitBatches = 0;
  for (const MeshBatch& b : pass.opaque) {
    mirroredBatches += b.mirrored;
    unlitBatches += b.unlit;
  }
  EXPECT_EQ(mirroredBatches, 1);
  EXPECT_EQ(unlitBatches, 1);
}

// Blending needs the far draws first, so batching may not reorder them. By depth the draws run 20,
// 12, 10, 5, which is 1, 3, 2, 0. The spheres at 12 and 10 are neighbours and merge; the quads at
// 20 and 5 have spheres between them and must stay apart.
TEST(PlanFrame, TransparentDrawsGoBackToFrontAndMergeOnlyWhenAdjacent) {
  RenderFrame frame = OneCameraFrame();
  frame.meshes.push_back(Draw(PrimitiveMesh::Quad, kGlass, {0, 0, 5}));     // 0: nearest
  frame.meshes.push_back(Draw(PrimitiveMesh::Quad, kGlass, {0, 0, 20}));    // 1: farthest
  frame.meshes.push_back(Draw(PrimitiveMesh::Sphere, kGlass, {0, 0, 10}));  // 2: between
  frame.meshes.push_back(Draw(PrimitiveMesh::Sphere, kGlass, {0, 0, 12}));  // 3
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue));                  // 4: opaque
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  const CameraPass& pass = plan.passes[0];
  ASSERT_EQ(pass.opaque.size(), 1u);
  // Unrolls the batches through the instance list, which gives the order in which the meshes would
  // really be drawn, whatever the batch borders are.
  std::vector<std::uint32_t> order;
  for (const MeshBatch& b : pass.transparent) {
    for (std::uint32_t i = b.first; i < b.first + b.count; ++i) order.push_back(pass.instances[i]);
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 2, 0}));
  ASSERT_EQ(pass.transparent.size(), 3u);  // quad, two spheres merged, quad
  EXPECT_EQ(pass.transparent[1].count, 2u);
}

TEST(PlanFrame, InvisibleTransparentDrawsAreLeftOut) {
  RenderFrame frame = OneCameraFrame();
  // With alpha 0 a blended box would change no pixel, so only the opaque box may remain, as the
  // single instance.
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, RenderMaterial{{1, 1, 1, 0}, true}));
  frame.meshes.push_back(
      Draw(PrimitiveMesh::Box, RenderMaterial{{1, 1, 1, 0}, false}));  // opaque: alpha ignored
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  EXPECT_EQ(plan.passes[0].instances.size(), 1u);
  EXPECT_TRUE(plan.passes[0].transparent.empty());
}

TEST(PlanFrame, CamerasDrawInDepthOrderAndSeeOnlyTheirLayers) {
  RenderFrame frame;
  CameraView ui;
  ui.depth = 5;
  ui.cullingMask = 1u << 5;
  CameraView main;
  main.depth = -1;
  // Everything except layer 5, so that the two scene cameras and the UI camera share no layer.
  main.cullingMask = kAllLayers & ~(1u << 5);
  CameraView tie = main;  // same depth as main, later in the list
  CameraView empty;
  empty.viewport = {0, 0, 0, 1};  // no pixels: left out
  frame.cameras = {ui, main, empty, tie};
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue, {0, 0, 10}, 0));
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue, {0, 0, 10}, 5));
  // Layers 32 and -1 have no bit in a 32-bit mask, and shifting by such an amount is undefined in
  // C++. These two draws must end up in no pass, even for a camera that sees nearly all layers.
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue, {0, 0, 10}, 32));  // no such layer
  frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue, {0, 0, 10}, -1));
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  ASSERT_EQ(plan.passes.size(), 3u);
  // A pass names its camera by position in frame.cameras, where the skipped one still counts: ui
  // 0, main 1, empty 2, tie 3. Lower depth goes first, and equal depths keep list order, hence 1,
  // 3, 0.
  EXPECT_EQ(plan.passes[0].camera, 1u);
  EXPECT_EQ(plan.passes[1].camera, 3u);
  EXPECT_EQ(plan.passes[2].camera, 0u);
  EXPECT_EQ(plan.passes[0].instances, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(plan.passes[2].instances, (std::vector<std::uint32_t>{1}));
}

TEST(PlanFrame, TextsAndLinesCostOneDrawEachPerCamera) {
  RenderFrame frame = OneCameraFrame();
  for (int i = 0; i < 6; ++i) {
    TextDraw3D text;
    text.utf8 = "+" + std::to_string(i);
    text.model = At({0, 0, 5.0f + i});
    frame.texts.push_back(text);
  }
  TextDraw3D blank;
  // Only spaces and a line break, so there is no glyph to draw; its index 6 must be missing from
  // the pass.
  blank.utf8 = "  \n ";
  frame.texts.push_back(blank);
  frame.debugLines.push_back({{0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1}});
  FramePlan plan;
  PlanFrame(frame, kWidth, kHeight, plan);
  // Text i stands at depth 5 + i, so farthest first means counting down from 5. All six share one
  // draw call.
  EXPECT_EQ(plan.passes[0].texts, (std::vector<std::uint32_t>{5, 4, 3, 2, 1, 0}));
  EXPECT_FALSE(plan.passes[0].debugLines) << "lines only show with the overlay";
  EXPECT_EQ(plan.DrawCalls(), 1);

  frame.debugOverlay = true;
  PlanFrame(frame, kWidth, kHeight, plan);
  EXPECT_TRUE(plan.passes[0].debugLines);
  EXPECT_EQ(plan.DrawCalls(), 3);  // texts, lines, overlay text

  // Clearing bit 0 removes both the texts and the lines, while the overlay's own text depends on
  // no layer and stays.
  frame.cameras[0].cullingMask = ~1u;  // lines belong to layer 0, as do the texts here
  PlanFrame(frame, kWidth, kHeight, plan);
  EXPECT_FALSE(plan.passes[0].debugLines);
  EXPECT_EQ(plan.DrawCalls(), 1);  // the overlay text only
}

// The first frame is larger in each respect: two cameras, ten boxes and a UI quad. Anything left
// from it would show as a second pass, extra instances or an entry in uiOrder.
TEST(PlanFrame, ReusedPlanHoldsOnlyTheNewFrame) {
  RenderFrame big = OneCameraFrame();
  big.cameras.push_back(CameraView{});
  for (int i = 0; i < 10; ++i) big.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue));
  big.ui.push_back(UiQuad{{0, 0, 10, 10}});
  RenderFrame small = OneCameraFrame();
  small.meshes.push_back(Draw(PrimitiveMesh::Sphere, kBlue));
  FramePlan plan;
  PlanFrame(big, kWidth, kHeight, plan);
  PlanFrame(small, kWidth, kHeight, plan);
  ASSERT_EQ(plan.passes.size(), 1u);
  EXPECT_EQ(plan.passes[0].instances, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(plan.uiOrder.empty());
  EXPECT_EQ(plan.DrawCalls(), 1);
}

// What a pass holds, in a form that compares whole.
std::vector<std::uint32_t> Summary(const CameraPass& pass) {
  std::vector<std::uint32_t> out{pass.camera, pass.overlayTexts, pass.debugLines ? 1u : 0u};
  out.insert(out.end(), pass.instances.begin(), pass.instances.end());
  for (const auto* batches : {&pass.opaque, &pass.transparent}) {
    // The marker ends one list and starts the next. Without it, the lists {1}, {2} and {1, 2}, {}
    // would flatten to the same numbers and a misplaced entry could go unnoticed.
    out.push_back(0xffffffffu);
    for (const MeshBatch& b : *batches) {
      out.insert(out.end(), {static_cast<std::uint32_t>(b.mesh), b.unlit, b.transparent, b.mirrored,
                             b.first, b.count});
    }
  }
  out.push_back(0xffffffffu);
  out.insert(out.end(), pass.texts.begin(), pass.texts.end());
  return out;
}

// A plan reused across frames whose cameras come and go (a pass set aside and taken back
// with its storage) holds exactly what a fresh plan of each frame holds.
TEST(PlanFrame, PassesOfCamerasThatComeBackHoldOnlyTheNewFrame) {
  const auto frame_of = [](int cameras, int boxes, int glasses, int texts) {
    RenderFrame frame;
    for (int c = 0; c < cameras; ++c) {
      CameraView camera;
      camera.depth = cameras - c;  // planned in the reverse of the list
      frame.cameras.push_back(camera);
    }
    for (int i = 0; i < boxes; ++i)
      frame.meshes.push_back(Draw(PrimitiveMesh::Box, kBlue, {0, 0, 5.0f + i}));
    for (int i = 0; i < glasses; ++i)
      frame.meshes.push_back(Draw(PrimitiveMesh::Sphere, kGlass, {0, 0, 5.0f + i}));
    for (int i = 0; i < texts; ++i) {
      TextDraw3D text;
      text.utf8 = "x";
      text.model = At({0, 0, 5.0f + i});
      // Odd texts are overlay texts, so frames with two or more texts mix both kinds.
      text.overlay = i % 2 == 1;
      frame.texts.push_back(text);
    }
    return frame;
  };
  // The camera counts run 3, 1, 0, 2, 3, 3, so passes are dropped, all gone, then taken back while
  // the contents differ. The last frame equals the first and must plan the same despite what came
  // between.
  const RenderFrame frames[] = {
      frame_of(3, 8, 4, 3), frame_of(1, 2, 0, 0), frame_of(0, 5, 5, 5),
      frame_of(2, 0, 3, 1), frame_of(3, 1, 1, 4), frame_of(3, 8, 4, 3),
  };
  FramePlan reused;
  for (std::size_t f = 0; f < std::size(frames); ++f) {
    PlanFrame(frames[f], kWidth, kHeight, reused);
    // Declared inside the loop so that it starts without earlier storage, unlike the reused plan
    // outside.
    FramePlan fresh;
    PlanFrame(frames[f], kWidth, kHeight, fresh);
    // Must stop the test on a mismatch, since the loop below indexes both plans with the same p.
    ASSERT_EQ(reused.passes.size(), fresh.passes.size()) << "frame " << f;
    for (std::size_t p = 0; p < fresh.passes.size(); ++p) {
      EXPECT_EQ(Summary(reused.passes[p]), Summary(fresh.passes[p]))
          << "frame " << f << ", pass " << p;
    }
    EXPECT_EQ(reused.DrawCalls(), fresh.DrawCalls()) << "frame " << f;
  }
}

// A frame shaped like a level in play: the swarm, the track's cells, obstacles, gates with
// labels, pickups, the HUD.
TEST(NullRenderer, ALevelInPlayStaysWithinThirtyDrawCalls) {
  // By the batching rules tested above, the five opaque groups cost 5 draws, the 16 glass boxes 1
  // and the labels 1. That leaves 23 of the 30 for the HUD.
  RenderFrame frame = OneCameraFrame();
  const RenderMaterial track{{0.9f, 0.9f, 0.8f, 1}};
  for (int i = 0; i < 251; ++i)
    frame.meshes.push_back(Draw(PrimitiveMesh::Capsule, kBlue, {0, 0, 5.0f + i * 0.01f}));
  for (int i = 0; i < 40; ++i)
    frame.meshes.push_back(Draw(PrimitiveMesh::Plane, track, {0, 0, i * 10.0f}));
  for (int i = 0; i < 30; ++i)
    frame.meshes.push_back(
        Draw(PrimitiveMesh::Box, RenderMaterial{{1, 0.3f, 0.3f, 1}}, {0, 0, i * 7.0f}));
  for (int i = 0; i < 20; ++i)
    frame.meshes.push_back(Draw(PrimitiveMesh::Cylinder, track, {2, 0, i * 9.0f}));
  for (int i = 0; i < 10; ++i)
    frame.meshes.push_back(Draw(PrimitiveMesh::Octahedron,
                                RenderMaterial{{1, 0.8f, 0.2f, 1}, false, true},
                                {0, 1, i * 11.0f}));
  // Two gate panels at the same depth differ only in colour, which travels per instance, so all 16
  // can merge.
  for (int i = 0; i < 8; ++i) {
    frame.meshes.push_back(
        Draw(PrimitiveMesh::Box, RenderMaterial{{0.3f, 1, 0.5f, 0.4f}, true}, {-1, 1, i * 25.0f}));
    frame.meshes.push_back(
        Draw(PrimitiveMesh::Box, RenderMaterial{{1, 0.3f, 0.3f, 0.4f}, true}, {1, 1, i * 25.0f}));
    TextDraw3D label;
    label.utf8 = "+10";
    label.model = At({-1, 2, i * 25.0f});
    frame.texts.push_back(label);
  }
  // Quads and texts alternate, so equal kinds are never neighbours in the list; this makes 12
  // elements.
  for (int i = 0; i < 6; ++i) {
    frame.ui.push_back(UiQuad{{0, 0, 100, 20}, {0, 0, 0, 0.4f}});
    UiText text;
    text.utf8 = "Level " + std::to_string(i);
    frame.ui.push_back(text);
  }
  NullRenderer renderer;
  renderer.Draw(frame, kWidth, kHeight);
  const RenderStats& stats = renderer.LastFrameStats();
  EXPECT_LE(stats.drawCalls, 30);
  // The 16 are the gate panels, two for each of 8 gates. The sum, 367, includes meshes at z = 0,
  // where the camera stands.
  EXPECT_EQ(stats.meshInstances, 251 + 40 + 30 + 20 + 10 + 16);
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_EQ(stats.uiElements, 12);
  EXPECT_EQ(renderer.FramesDrawn(), 1);
}

// The time is rounded to one decimal, 16.666 to 16.7, and a count of exactly 1 takes the singular
// "call".
TEST(DebugOverlayText, ShowsFrameTimeAndDrawCalls) {
  EXPECT_EQ(DebugOverlayText(16.666f, 12), "16.7 ms  12 draw calls");
  EXPECT_EQ(DebugOverlayText(4.0f, 1), "4.0 ms  1 draw call");
}

}  // namespace
}  // namespace engine
