#pragma once
#include <cstdint>

namespace engine {
class World;
}

// The seed of each game: the first game of a world is created with the world's own seed,
// every later one with a seed drawn from the random source as it stands then. The random
// source restarts from that seed before the game is laid out, so a game is given by its
// seed, its level and its input, whatever was played before it in the same world.
// Takes the seed of the game about to be created and restarts the random source with it.
uint64_t TakeRunSeed(engine::World& world);
// The seed of the game created last (the world's own seed before any).
uint64_t CurrentRunSeed(engine::World& world);
