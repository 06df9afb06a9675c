#pragma once
#include <functional>
#include <string>

#include "runs/run_code.h"

namespace engine {
class World;
}

// How a replay ended: whether it came out as the code says (the same input reached the
// game, the win screen showed at the same step with the same swarm and reward).
struct ReplayOutcome {
  bool same = false;
  bool won = false;
  std::string summary;  // one line for the player or the log
};

// Makes the world's step input source play `run`'s pointer input into the first game the
// world creates (from its creation, step by step as it was recorded), and nothing else:
// the world's own input is then only what the caller adds. `on_end` is told once, when
// that game's win or loss has shown. Needs the world's RunRecorder (installed before the
// first game is created).
void InstallReplay(engine::World& world, runs::SharedRun run,
                   std::function<void(const ReplayOutcome&)> on_end);
