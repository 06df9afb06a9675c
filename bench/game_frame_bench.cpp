// One whole frame of a real level mid-run (World::Tick: physics entries, every component's
// steps, the routines, destruction) with the swarm held at 16, 64 and 251 members. The
// level plays on as it would, gates and hazards included; outside the timing the swarm is
// put back to its size when the track changed it, and the level starts again when it ends.
#include <benchmark/benchmark.h>

#include "bench/real_level.h"
#include "engine/colliders/physics_system.h"

namespace {

// The stretch of the level that is timed before it starts again: the first cells, where
// the swarm meets its first gates and diamonds.
constexpr int kFramesPerRun = 900;

void BM_TickRealLevel(benchmark::State& state) {
  bench::RealLevel level;
  if (!level.Ready()) {
    state.SkipWithError(level.Error().c_str());
    return;
  }
  const int members = static_cast<int>(state.range(0));
  level.SetMembers(members);
  level.Play(0.5f);
  int frames = 0;
  int64_t restarts = 0;
  for (auto _ : state) {
    level.World().Tick(bench::kFrameTime);
    if (++frames < kFramesPerRun && level.Running() && level.Swarm().SpermCount() == members) {
      continue;
    }
    state.PauseTiming();
    if (frames >= kFramesPerRun || !level.Running()) {
      level.Restart();
      frames = 0;
      ++restarts;
      if (!level.Ready()) {
        state.ResumeTiming();
        state.SkipWithError(level.Error().c_str());
        break;
      }
    }
    level.SetMembers(members);
    state.ResumeTiming();
  }
  state.counters["members"] = members;
  state.counters["level_starts"] = static_cast<double>(restarts);
  state.counters["colliders"] =
      static_cast<double>(engine::PhysicsSystem::Of(level.World()).ColliderCount());
  // Frames per second one core could sustain on this machine.
  state.counters["frames_per_s"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TickRealLevel)->Arg(16)->Arg(64)->Arg(251)->Unit(benchmark::kMicrosecond);

// One display frame of 1/5 s of the same level, which the world runs as 12 steps of
// 1/60 s (a slow phone's frame): the cost of the frame, and per step (`us_per_step`), which
// is what a single 1/60 s frame costs above.
void BM_SlowDisplayFrameRealLevel(benchmark::State& state) {
  constexpr float kDisplayFrame = 0.2f;
  constexpr int kStepsPerRun = kFramesPerRun;
  bench::RealLevel level;
  if (!level.Ready()) {
    state.SkipWithError(level.Error().c_str());
    return;
  }
  const int members = static_cast<int>(state.range(0));
  level.SetMembers(members);
  level.Play(0.5f);
  int steps_in_run = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    level.World().Tick(kDisplayFrame);
    steps += level.World().StepsLastTick();
    steps_in_run += level.World().StepsLastTick();
    if (steps_in_run < kStepsPerRun && level.Running() && level.Swarm().SpermCount() == members) {
      continue;
    }
    state.PauseTiming();
    if (steps_in_run >= kStepsPerRun || !level.Running()) {
      level.Restart();
      steps_in_run = 0;
      if (!level.Ready()) {
        state.ResumeTiming();
        state.SkipWithError(level.Error().c_str());
        break;
      }
    }
    level.SetMembers(members);
    state.ResumeTiming();
  }
  state.counters["members"] = members;
  state.counters["steps_per_frame"] =
      state.iterations() > 0 ? static_cast<double>(steps) / static_cast<double>(state.iterations())
                             : 0.0;
  // Microseconds per step: the rate counter inverted (kInvert) and scaled.
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(steps) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SlowDisplayFrameRealLevel)->Arg(251)->Unit(benchmark::kMicrosecond);

}  // namespace
