// Drawing one frame of a real level mid-run: BuildRenderFrame (the scene's cameras, meshes,
// world-space labels and UI gathered into draw data) and the null renderer's plan of the
// frame, which batches as the GPU renderer does. The draw calls per frame are the counter
// that matters on a phone's GPU (the target is at most 30, with a full swarm of 251).
#include <benchmark/benchmark.h>

#include "bench/real_level.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/render_frame_builder.h"

namespace {

// `alpha` < 1 draws between the last two steps: every moving object's matrix carried back
// along its motion.
void BuildAndDraw(benchmark::State& state, float alpha) {
  bench::RealLevel level;
  if (!level.Ready()) {
    state.SkipWithError(level.Error().c_str());
    return;
  }
  const int members = static_cast<int>(state.range(0));
  level.PlayToMidRun(members);
  level.SetMembers(members);  // the drawn frame shows the swarm at full size
  if (!level.Running()) {
    state.SkipWithError("the level ended before the frame was drawn");
    return;
  }
  engine::World& world = level.World();
  const engine::Vec2 screen(bench::kScreenWidth, bench::kScreenHeight);
  engine::RenderFrame frame;
  engine::NullRenderer renderer;
  // The first drawn frame starts keeping the poses of the steps; two more steps give the
  // previous pose of everything drawn.
  engine::BuildRenderFrame(world, screen, frame);
  world.Tick(bench::kFrameTime);
  world.Tick(bench::kFrameTime);
  for (auto _ : state) {
    engine::BuildRenderFrame(world, screen, frame, alpha);
    renderer.Draw(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
    benchmark::DoNotOptimize(renderer.LastFrameStats().drawCalls);
  }
  const engine::RenderStats& stats = renderer.LastFrameStats();
  state.counters["members"] = level.Swarm().SpermCount();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["mesh_batches"] = stats.meshBatches;
  state.counters["mesh_instances"] = stats.meshInstances;
  state.counters["ui_elements"] = stats.uiElements;
  state.counters["mesh_draws_built"] = static_cast<double>(frame.meshes.size());
}
void BM_BuildAndDrawRealLevel(benchmark::State& state) {
  BuildAndDraw(state, 1.0f);
}
BENCHMARK(BM_BuildAndDrawRealLevel)->Arg(16)->Arg(251)->Unit(benchmark::kMicrosecond);

void BM_BuildAndDrawRealLevelBetweenSteps(benchmark::State& state) {
  BuildAndDraw(state, 0.5f);
}
BENCHMARK(BM_BuildAndDrawRealLevelBetweenSteps)->Arg(251)->Unit(benchmark::kMicrosecond);

}  // namespace
