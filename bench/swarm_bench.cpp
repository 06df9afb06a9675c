// The swarm's frame cost: a swarm of N members (each with a collider and a physics body)
// advancing along a long straight path while the player steers, one whole World::Tick per
// iteration (physics entries, the swarm's formation check and path step, the members'
// motion steps and timers). A second case re-forms the swarm every frame, which restarts
// every member's motion.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/game_event.h"
#include "engine/assets/material.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/template.h"
#include "engine/runtime/engine_components.h"
#include "engine/scene/world.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "swarm/swarm_components.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A member as the game authors it: body with an animator, a tail renderer, a solid sphere
// collider and a physics body.
constexpr const char* kMemberJson = R"({
  "name": "Sperm",
  "components": [
    {"type": "Sperm", "Animator": "Body", "Rigidbody": "", "TailRenderer": "Body/Tail", "Speed": 1},
    {"type": "SphereCollider", "radius": 0.3},
    {"type": "Body"}
  ],
  "children": [
    {"name": "Body", "components": [{"type": "Animator"}],
     "children": [{"name": "Tail", "components": [{"type": "MeshRenderer", "mesh": "capsule"}]}]}
  ]
})";

constexpr const char* kShoalJson = R"({
  "name": "ShoalSperm",
  "components": [{"type": "ShoalSperm", "ShoalAnchor": "ShoalAnchor", "Text": "Count"}],
  "children": [{"name": "ShoalAnchor"}, {"name": "Count", "components": [{"type": "TextLabel"}]}]
})";

struct SwarmScene {
  explicit SwarmScene(int members) {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    engine::RegisterEngineComponents(registry);
    RegisterSwarmComponents(registry);
    world.SetStepLength(kDt);
    const auto shoal_template = engine::Template::FromText(kShoalJson, "bench/Shoal.json");
    shoal = engine::Instantiate(world, *shoal_template)->GetComponent<ShoalSperm>();
    shoal->SpermTemplate = engine::Template::FromText(kMemberJson, "bench/Sperm.json");
    for (int i = 0; i < 3; ++i) shoal->TailMats.push_back(std::make_shared<engine::Material>());
    for (int i = 0; i < members; ++i) shoal->AddSperm();
    // Long enough never to end during a run: 3 units per second, a point every 10 units.
    std::vector<engine::Vec3> path;
    for (int i = 0; i < 20000; ++i) path.emplace_back(0.0f, 0.0f, 10.0f * static_cast<float>(i));
    shoal->Move(std::move(path));
    // Let the formation settle and the scale-ins finish before measuring.
    for (int i = 0; i < 300; ++i) world.Tick(kDt);
  }

  engine::World world;
  ShoalSperm* shoal = nullptr;
};

void BM_SwarmFrame(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  SwarmScene scene(n);
  float drag = 6.0f;
  for (auto _ : state) {
    // Steering every frame, as during a press.
    GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, EventPayload(engine::Vec2(drag, 0.0f)));
    drag = -drag;
    scene.world.Tick(kDt);
  }
  benchmark::DoNotOptimize(scene.shoal->Owner().Position());
  state.counters["members"] = static_cast<double>(scene.shoal->SpermCount());
  state.counters["s_per_member"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwarmFrame)->Arg(16)->Arg(64)->Arg(251);

// Every frame changes the count (one member out, then one in), so every frame runs the
// formation pass and every member starts a new motion timer.
void BM_SwarmReformEveryFrame(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  SwarmScene scene(n);
  bool remove = true;
  for (auto _ : state) {
    if (remove) {
      scene.shoal->RemoveSperm(scene.shoal->Sperms().back().Get());
    } else {
      scene.shoal->AddSperm();
    }
    remove = !remove;
    scene.world.Tick(kDt);
  }
  state.counters["members"] = static_cast<double>(scene.shoal->SpermCount());
  state.counters["s_per_member"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwarmReformEveryFrame)->Arg(16)->Arg(64)->Arg(251);

}  // namespace
