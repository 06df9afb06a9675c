// The frame loop's own cost: a world of N objects, each with an every-frame component
// and a running countdown timer, ticked once per iteration.
#include <benchmark/benchmark.h>

#include "core/mono_timer.h"
#include "engine/scene/world.h"

namespace {

class Spinner final : public engine::Component {
  MS_COMPONENT(Spinner)
  float angle = 0.0f;

 protected:
  void OnUpdate() override { angle += GetWorld().FrameTime(); }
  void OnLateUpdate() override { angle *= 0.999f; }
};

void BM_TickObjectsWithUpdateAndTimer(benchmark::State& state) {
  engine::World world;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::SceneObject* o = world.CreateObject("o");
    o->AddComponent<Spinner>();
    // Long enough never to finish during the benchmark.
    MonoTimer::Start(
        1e9f, [o](float p) { o->SetLocalPosition(engine::Vec3(p)); }, nullptr, o);
  }
  world.Tick(1.0f / 60.0f);
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  // Per frame: every-frame + after-update of each Spinner, the timer's routine step
  // (and its component's two empty steps).
  const double calls_per_frame = static_cast<double>(n) * 5.0;
  state.counters["component_calls_per_frame"] = calls_per_frame;
  // Seconds per component call (printed with an SI prefix: "6n" is 6 ns).
  state.counters["s_per_call"] = benchmark::Counter(
      calls_per_frame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickObjectsWithUpdateAndTimer)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
