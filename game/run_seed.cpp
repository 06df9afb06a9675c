/*
 * Keeps the latest game's seed in the world's state and reseeds the random source with it. A
 * separate flag marks the first take, so 0 can be a seed too.
 */
#include "game/run_seed.h"

#include "engine/platform/random.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"

namespace {
struct RunSeeds {
  bool first_taken = false;
  uint64_t current = 0;
};
}  // namespace

uint64_t TakeRunSeed(engine::World& world) {
  engine::RandomSource& random = engine::Runtime::Of(world).Random();
  RunSeeds& seeds = world.State<RunSeeds>();
  // Must come before the Seed call below, which resets the source.
  const uint64_t seed = seeds.first_taken ? random.NextBits() : random.InitialSeed();
  seeds.first_taken = true;
  seeds.current = seed;
  random.Seed(seed);
  return seed;
}

uint64_t CurrentRunSeed(engine::World& world) {
  const RunSeeds& seeds = world.State<RunSeeds>();
  return seeds.first_taken ? seeds.current : engine::Runtime::Of(world).Random().InitialSeed();
}
