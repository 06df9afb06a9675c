// The physics step for a swarm swimming along a track of volumes: the swimmers' new shapes
// are set, then one Step runs, as the frame loop does each frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/physics/physics_scene.h"

namespace {
// Heap allocations made by this process, to show that a steady Step makes none.
std::atomic<int64_t> g_allocations{0};
}  // namespace

// GCC cannot see that these pair with each other once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
  std::free(p);
}

namespace {

using engine::PhysicsScene;
using engine::ProxyDesc;
using engine::ProxyId;
using engine::Quat;
using engine::Vec3;

constexpr float kTrackHalfWidth = 4.0f;
constexpr float kVolumeSpacing = 3.0f;  // along z
constexpr float kSwimSpeed = 10.0f;     // units per second, the fastest swimmers
constexpr int64_t kWarmUpSteps = 200;

// A mix like a level's: gates across the track, barriers, turned hazards, diamonds, one egg.
void AddTrack(PhysicsScene& scene, int volumeCount) {
  for (int i = 0; i < volumeCount; ++i) {
    const float z = 10.0f + kVolumeSpacing * static_cast<float>(i);
    const float side = (i % 3 - 1) * 2.5f;
    ProxyDesc desc;
    desc.trigger = true;
    desc.userData = static_cast<uint64_t>(i);
    switch (i % 5) {
      case 0:  // a gate: thin, across the whole track
        desc.shape =
            engine::ShapeBox{Vec3(0, 1, z), Vec3(kTrackHalfWidth, 2, 0.1f), Quat(1, 0, 0, 0)};
        break;
      case 1:  // a barrier
        desc.trigger = false;
        desc.shape =
            engine::ShapeBox{Vec3(side, 0.5f, z), Vec3(1.0f, 0.5f, 0.25f), Quat(1, 0, 0, 0)};
        break;
      case 2:  // a hazard, turned
        desc.shape = engine::ShapeBox{Vec3(-side, 0.25f, z), Vec3(0.75f, 0.25f, 0.75f),
                                      glm::angleAxis(0.6f, Vec3(0, 1, 0))};
        break;
      default:  // diamonds
        desc.shape = engine::ShapeSphere{Vec3(side, 0.5f, z), 0.3f};
        break;
    }
    if (i == volumeCount - 1) {
      desc.trigger = false;
      desc.shape = engine::ShapeSphere{Vec3(0, 1, z), 1.0f};  // the egg
    }
    scene.Create(desc);
  }
}

struct Swarm {
  std::vector<ProxyId> ids;
  std::vector<Vec3> offsets;  // from the swarm's centre
  std::vector<bool> capsule;
};

engine::Shape MemberShape(const Swarm& swarm, size_t i, Vec3 center) {
  const Vec3 at = center + swarm.offsets[i];
  if (swarm.capsule[i]) return engine::CapsuleFromAxis(at, Vec3(0, 1, 0), 0.15f, 0.2f);
  return engine::ShapeSphere{at, 0.25f};
}

// A blob of members packed on a spiral around the centre, half spheres, half capsules.
Swarm AddSwarm(PhysicsScene& scene, int count, Vec3 center) {
  Swarm swarm;
  for (int i = 0; i < count; ++i) {
    const float angle = 2.39996f * static_cast<float>(i);
    const float radius = 0.35f * std::sqrt(static_cast<float>(i));
    swarm.offsets.push_back(Vec3(radius * std::cos(angle), 0.5f, radius * std::sin(angle)));
    swarm.capsule.push_back(i % 2 == 1);
    ProxyDesc desc;
    desc.body = true;
    desc.userData = 100000u + static_cast<uint64_t>(i);
    desc.shape = MemberShape(swarm, swarm.ids.size(), center);
    swarm.ids.push_back(scene.Create(desc));
  }
  return swarm;
}

void SwimAlongTrack(benchmark::State& state, int members, int volumes, float frameTime,
                    bool bodyBodyPairs = false) {
  engine::PhysicsSceneOptions options;
  options.bodyBodyPairs = bodyBodyPairs;
  PhysicsScene scene(options);
  AddTrack(scene, volumes);
  const float trackEnd = 10.0f + kVolumeSpacing * static_cast<float>(volumes) + 5.0f;
  Vec3 center(0, 0, 0);
  Swarm swarm = AddSwarm(scene, members, center);
  scene.Step();
  int64_t entries = 0;
  int64_t steps = 0;
  int64_t allocationsAtStart = 0;
  for (auto _ : state) {
    // The first track pass fills every list to its steady size; count from the second on.
    if (steps == kWarmUpSteps) allocationsAtStart = g_allocations.load();
    center.z += kSwimSpeed * frameTime;
    const bool restart = center.z > trackEnd;
    if (restart) center.z = 0.0f;
    // Each member wobbles a little, so all of them really move every step.
    const float wobble = 0.05f * std::sin(static_cast<float>(steps));
    const Vec3 swarmCenter = center + Vec3(wobble, 0, 0);
    if (restart) {
      for (size_t i = 0; i < swarm.ids.size(); ++i) {
        scene.Teleport(swarm.ids[i], MemberShape(swarm, i, swarmCenter));
      }
    } else {
      // Only the positions change: a move by each member's centre.
      for (size_t i = 0; i < swarm.ids.size(); ++i) {
        scene.MoveTo(swarm.ids[i], swarmCenter + swarm.offsets[i]);
      }
    }
    const std::span<const engine::ContactEvent> events = scene.Step();
    entries += static_cast<int64_t>(events.size());
    ++steps;
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["entries/step"] =
      benchmark::Counter(static_cast<double>(entries) / static_cast<double>(steps));
  if (steps > kWarmUpSteps) {
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - allocationsAtStart) /
                           static_cast<double>(steps - kWarmUpSteps));
  }
  state.counters["members"] = members;
  state.counters["volumes"] = volumes;
}

// 60 frames a second.
void BM_PhysicsStep_Members(benchmark::State& state) {
  SwimAlongTrack(state, static_cast<int>(state.range(0)), 100, 1.0f / 60.0f);
}
BENCHMARK(BM_PhysicsStep_Members)
    ->Arg(16)
    ->Arg(64)
    ->Arg(251)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

// The longest frame (1/3 s): every member sweeps 3.3 units a step.
void BM_PhysicsStep_SlowFrames(benchmark::State& state) {
  SwimAlongTrack(state, static_cast<int>(state.range(0)), 100, 1.0f / 3.0f);
}
BENCHMARK(BM_PhysicsStep_SlowFrames)->Arg(16)->Arg(251)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Longer tracks at the same density: the cost must not follow the number of volumes.
void BM_PhysicsStep_Volumes(benchmark::State& state) {
  SwimAlongTrack(state, 251, static_cast<int>(state.range(0)), 1.0f / 60.0f);
}
BENCHMARK(BM_PhysicsStep_Volumes)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

// The option the game leaves off: every member against its neighbours as well.
void BM_PhysicsStep_WithBodyPairs(benchmark::State& state) {
  SwimAlongTrack(state, static_cast<int>(state.range(0)), 100, 1.0f / 60.0f, true);
}
BENCHMARK(BM_PhysicsStep_WithBodyPairs)->Arg(251)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Removing half of a big swarm at once, as a "÷2" gate does, after a step in which every
// member moved: no removal may search the lists of pairs or of pending changes.
void BM_PhysicsDestroyHalfTheSwarm(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const Vec3 atTheFirstGate(0, 0, 10);
  for (auto _ : state) {
    state.PauseTiming();
    {
      PhysicsScene scene;
      AddTrack(scene, 100);
      Swarm swarm = AddSwarm(scene, members, atTheFirstGate);
      scene.Step();
      for (size_t i = 0; i < swarm.ids.size(); ++i) {
        scene.SetShape(swarm.ids[i], MemberShape(swarm, i, atTheFirstGate + Vec3(0.01f, 0, 0)));
      }
      state.ResumeTiming();
      for (size_t i = 0; i < swarm.ids.size(); i += 2) scene.Destroy(swarm.ids[i]);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PhysicsDestroyHalfTheSwarm)->Arg(251)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
