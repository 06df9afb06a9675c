// One whole frame of a real level mid-run (World::Tick: physics entries, every component's
// steps, the routines, destruction) with the swarm held at 16, 64 and 251 members. The
// level plays on as it would, gates and hazards included; outside the timing the swarm is
// put back to its size when the track changed it, and the level starts again when it ends.
#include <benchmark/benchmark.h>

#include "bench/real_level.h"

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
  // Frames per second one core could sustain on this machine.
  state.counters["frames_per_s"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TickRealLevel)->Arg(16)->Arg(64)->Arg(251)->Unit(benchmark::kMicrosecond);

}  // namespace
