#pragma once
// The headless renderer: draws nothing, but plans every frame as the GPU renderer does, so that
// its statistics (draw calls per frame above all) are those a real run would have.

#include "engine/render/render_plan.h"
#include "engine/render/renderer.h"

namespace engine {

// The statistics of drawing `plan` (shared by every renderer).
RenderStats StatsOfPlan(const FramePlan& plan);

class NullRenderer final : public Renderer {
 public:
  void Draw(const RenderFrame& frame, int widthPx, int heightPx) override;
  const RenderStats& LastFrameStats() const override { return stats_; }
  int FramesDrawn() const { return frames_; }

 private:
  FramePlan plan_;
  RenderStats stats_;
  int frames_ = 0;
};

}  // namespace engine
