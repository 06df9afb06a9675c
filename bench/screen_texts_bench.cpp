// Keeping a real level's texts apart: the declutter pass at the end of BuildRenderFrame
// (every label measured and projected, pairs of boxes compared), measured alone on a copy of
// a built frame of level 1 with 40 members, 5 and 17 seconds in.
#include <benchmark/benchmark.h>

#include "bench/real_level.h"
#include "engine/render/render_frame.h"
#include "engine/render/screen_texts.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_frame_builder.h"

namespace {

void BM_DeclutterRealLevel(benchmark::State& state) {
  bench::RealLevel level;
  if (!level.Ready()) {
    state.SkipWithError(level.Error().c_str());
    return;
  }
  engine::FrameFont font;
  std::string error;
  if (!font.Load((bench::ResourcesDir() / "fonts" / "ui.msfont").string(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  level.SetMembers(40);
  level.Play(static_cast<float>(state.range(0)));
  const int w = static_cast<int>(bench::kScreenWidth), h = static_cast<int>(bench::kScreenHeight);
  engine::RenderFrame built;
  engine::BuildRenderFrame(level.World(), engine::Vec2(w, h), built);  // no font: all labels
  engine::RenderFrame frame;
  for (auto _ : state) {
    state.PauseTiming();
    frame = built;
    state.ResumeTiming();
    engine::DeclutterWorldTexts(frame, *font.atlas, w, h);
    benchmark::DoNotOptimize(frame.texts.size());
  }
  state.counters["labels_in"] = static_cast<double>(built.texts.size());
  state.counters["labels_kept"] = static_cast<double>(frame.texts.size());
  state.counters["ui_items"] = static_cast<double>(built.ui.size());
}
BENCHMARK(BM_DeclutterRealLevel)->Arg(5)->Arg(17)->Unit(benchmark::kMicrosecond);

}  // namespace
