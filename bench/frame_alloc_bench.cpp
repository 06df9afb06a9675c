// Heap allocations per frame of a real level mid-run: 600 frames of World::Tick followed by
// the render frame's build and plan, as a host runs them, with every malloc/calloc/realloc
// of the process counted (libstdc++'s operator new goes through malloc, so every C++
// allocation is seen once). Reported per frame for the whole run and for its steady frames
// (those in which the scene kept its shape: nothing instantiated, destroyed, re-parented,
// no component added or removed; what such events allocate is their own cost, not the
// frame's), split into the tick and the drawing; and, over every frame, how many allocate at
// all and the most one frame allocates. With MS_ALLOC_TRACE=N set, the call stacks of the
// first N allocations inside steady frames are printed to stderr, to find what still allocates;
// with MS_ALLOC_TRACE_ALL set as well, those of every frame.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/real_level.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/render_frame_builder.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {

// Plain globals: the hooks run before any constructor and inside the allocator's callers.
bool g_counting = false;
bool g_in_trace = false;
long g_allocations = 0;
long g_bytes = 0;
long g_trace_left = 0;
bool g_trace_all = false;

// The call stacks of the current frame's allocations, kept without allocating and printed
// only if the frame turns out steady.
constexpr int kTraceDepth = 16;
constexpr int kTracesPerFrame = 4096;
void* g_stacks[kTracesPerFrame][kTraceDepth];
int g_stack_depths[kTracesPerFrame];
int g_stacks_kept = 0;

void Trace() {
  if (g_trace_left <= 0 || g_in_trace || g_stacks_kept >= kTracesPerFrame) return;
  g_in_trace = true;  // backtrace() may allocate the first time
  g_stack_depths[g_stacks_kept] = backtrace(g_stacks[g_stacks_kept], kTraceDepth);
  ++g_stacks_kept;
  g_in_trace = false;
}

// The end of a counted frame: prints the kept stacks of a steady one (of any with
// MS_ALLOC_TRACE_ALL).
void EndFrameTraces(bool steady) {
  const bool print = steady || g_trace_all;
  for (int i = 0; print && i < g_stacks_kept && g_trace_left > 0; ++i, --g_trace_left) {
    std::fputs(steady ? "---- allocation in a steady frame\n" : "---- allocation in a frame\n",
               stderr);
    backtrace_symbols_fd(g_stacks[i], g_stack_depths[i], 2);
  }
  g_stacks_kept = 0;
}

void Count(size_t size) {
  if (!g_counting || g_in_trace) return;
  ++g_allocations;
  g_bytes += static_cast<long>(size);
  Trace();
}

}  // namespace

extern "C" void* malloc(size_t size) {
  Count(size);
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  Count(count * size);
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size) {
  Count(size);
  return __libc_realloc(pointer, size);
}

namespace {

constexpr int kFramesCounted = 600;

struct Counts {
  long allocations = 0;
  long bytes = 0;
};

template <class F>
Counts Counted(F&& work) {
  const long allocations = g_allocations;
  const long bytes = g_bytes;
  g_counting = true;
  work();
  g_counting = false;
  return Counts{g_allocations - allocations, g_bytes - bytes};
}

void BM_AllocationsPerFrame(benchmark::State& state) {
  bench::RealLevel level;
  if (!level.Ready()) {
    state.SkipWithError(level.Error().c_str());
    return;
  }
  const int members = static_cast<int>(state.range(0));
  // Mid-run, as the render benchmark.
  if (!level.PlayToMidRun(members)) {
    state.SkipWithError("the level ended before the counted frames");
    return;
  }
  if (const char* trace = std::getenv("MS_ALLOC_TRACE")) g_trace_left = std::atol(trace);
  g_trace_all = std::getenv("MS_ALLOC_TRACE_ALL") != nullptr;
  engine::World& world = level.World();
  const engine::Vec2 screen(bench::kScreenWidth, bench::kScreenHeight);
  engine::RenderFrame frame;
  engine::NullRenderer renderer;
  // One frame drawn before counting: the frame's and the plan's lists reach their size.
  engine::BuildRenderFrame(world, screen, frame);
  renderer.Draw(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));

  Counts all_tick, all_draw, steady_tick, steady_draw;
  int frames = 0;
  int steady_frames = 0;
  int steady_frames_allocating = 0;
  // Every frame, not only the steady ones: how many allocate at all, and the worst of them.
  int frames_allocating = 0;
  long most_allocations = 0;
  long most_bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesCounted && level.Running(); ++i) {
      const uint64_t shape_before = world.StructureVersion();
      const Counts tick = Counted([&] { world.Tick(bench::kFrameTime); });
      const Counts draw = Counted([&] {
        engine::BuildRenderFrame(world, screen, frame);
        renderer.Draw(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
      });
      ++frames;
      all_tick.allocations += tick.allocations;
      all_tick.bytes += tick.bytes;
      all_draw.allocations += draw.allocations;
      all_draw.bytes += draw.bytes;
      const long frame_allocations = tick.allocations + draw.allocations;
      if (frame_allocations > 0) ++frames_allocating;
      most_allocations = std::max(most_allocations, frame_allocations);
      most_bytes = std::max(most_bytes, tick.bytes + draw.bytes);
      const bool steady = world.StructureVersion() == shape_before;
      EndFrameTraces(steady);
      if (!steady) continue;
      ++steady_frames;
      steady_tick.allocations += tick.allocations;
      steady_draw.allocations += draw.allocations;
      if (tick.allocations + draw.allocations > 0) ++steady_frames_allocating;
    }
  }
  const auto per = [](long value, int count) {
    return count > 0 ? static_cast<double>(value) / count : 0.0;
  };
  state.counters["frames"] = frames;
  state.counters["allocs_per_frame"] = per(all_tick.allocations + all_draw.allocations, frames);
  state.counters["tick_allocs_per_frame"] = per(all_tick.allocations, frames);
  state.counters["draw_allocs_per_frame"] = per(all_draw.allocations, frames);
  state.counters["bytes_per_frame"] = per(all_tick.bytes + all_draw.bytes, frames);
  state.counters["steady_frames"] = steady_frames;
  state.counters["steady_allocs_per_frame"] =
      per(steady_tick.allocations + steady_draw.allocations, steady_frames);
  state.counters["steady_tick_allocs"] = per(steady_tick.allocations, steady_frames);
  state.counters["steady_draw_allocs"] = per(steady_draw.allocations, steady_frames);
  state.counters["steady_frames_allocating"] = steady_frames_allocating;
  state.counters["frames_allocating"] = frames_allocating;
  state.counters["most_allocs_in_a_frame"] = static_cast<double>(most_allocations);
  state.counters["most_bytes_in_a_frame"] = static_cast<double>(most_bytes);
}
// One iteration is the whole run of 600 frames; the counters are what matters. At 251 the
// swarm is full and its frames are kills, pickups and barriers; at 40 gates add members too.
BENCHMARK(BM_AllocationsPerFrame)->Arg(251)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
