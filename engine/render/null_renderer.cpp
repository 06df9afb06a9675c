/*
 * Works out what a frame would cost without drawing it: Draw has PlanFrame fill plan_, and
 * StatsOfPlan sums the plan into the figures LastFrameStats returns until the next Draw.
 */
#include "engine/render/null_renderer.h"

namespace engine {

RenderStats StatsOfPlan(const FramePlan& plan) {
  RenderStats stats;
  stats.drawCalls = plan.DrawCalls();
  stats.meshBatches = plan.MeshBatches();
  for (const CameraPass& pass : plan.passes)
    stats.meshInstances += static_cast<int>(pass.instances.size());
  stats.cameras = static_cast<int>(plan.passes.size());
  stats.uiElements = static_cast<int>(plan.uiOrder.size());
  return stats;
}

void NullRenderer::Draw(const RenderFrame& frame, int widthPx, int heightPx) {
  PlanFrame(frame, widthPx, heightPx, plan_);
  stats_ = StatsOfPlan(plan_);
  ++frames_;
}

}  // namespace engine
