#pragma once
// QA: a level played with its swarm held at a fixed size, to time a page or a run at that
// size. Before each simulation step, while a level runs, the swarm is given or relieved of
// members until it has the held number again; gates, barriers and hazards still act on it
// within the step. Without the hook the game plays by its own rules.

#include <functional>

struct AppOptions;
namespace engine {
class World;
}

// The frame hook that holds a running level's swarm at `members` (1 to the swarm's
// maximum, clamped), then runs `then` (may be empty: the player plays).
std::function<void(engine::World&)> HoldSwarm(int members,
                                              std::function<void(engine::World&)> then);

// The frame hook a run's options ask for: the autoplay bot (`bot`), the swarm held
// (`hold_members`), both, or none (empty).
std::function<void(engine::World&)> QaFrameHook(const AppOptions& options);
