#include "runs/run_replay.h"

#include <memory>
#include <optional>

#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "runs/run_recorder.h"

namespace {

struct ReplayState {
  runs::SharedRun run;
  std::function<void(const ReplayOutcome&)> on_end;
  size_t next = 0;
  engine::Ref<Game> game;
  uint64_t created = 0;
  bool ended = false;
};

std::string Describe(const runs::SharedRun& run) {
  return "swarm " + std::to_string(run.swarm) + ", reward " + std::to_string(run.reward) +
         ", step " + std::to_string(run.result_step);
}

ReplayOutcome Judge(const runs::SharedRun& expected, const std::optional<runs::SharedRun>& got) {
  ReplayOutcome outcome;
  const std::string what =
      "level " + std::to_string(expected.level) + " (entry " + std::to_string(expected.entry) + ")";
  if (!got) {
    outcome.summary =
        "replay: " + what + " was lost, not won as recorded (" + Describe(expected) + ")";
    return outcome;
  }
  outcome.won = true;
  runs::SharedRun compared = *got;
  compared.content_version = expected.content_version;
  // The verdict is the game's: a screen of another size (a browser canvas) is no difference
  // of itself, only what it changes in the game is.
  compared.width = expected.width;
  compared.height = expected.height;
  outcome.same = compared == expected;
  outcome.summary = outcome.same ? "replay: " + what + " won as recorded: " + Describe(*got)
                                 : "replay: " + what + " came out differently: " + Describe(*got) +
                                       " instead of " + Describe(expected);
  return outcome;
}

void StepReplay(engine::World& world, ReplayState& s) {
  if (s.ended) return;
  RunRecorder* recorder = RunRecorder::Find(world);
  if (recorder == nullptr) return;
  if (!s.game) {
    if (!recorder->RecordedGame()) return;
    s.game = recorder->RecordedGame();
    s.created = recorder->CreatedAtFrame();
    // The game measures the input on the recorded screen whatever this one's size and
    // ratio, so that it reads the very values it read when the run was played.
    engine::PointerInput::Of(world).SetRecordedScreen(
        engine::Vec2(static_cast<float>(s.run.width), static_cast<float>(s.run.height)));
  }
  Game* game = s.game.Get();
  const Game::State state = game != nullptr ? game->GameState() : Game::State::None;
  // The recorder notes a win in its own update: wait for it to have seen this one.
  if (state == Game::State::Win && !recorder->LastWon()) return;
  if (game == nullptr || state == Game::State::Win || state == Game::State::Lose) {
    s.ended = true;
    const bool won = game != nullptr && state == Game::State::Win;
    const ReplayOutcome outcome =
        Judge(s.run, won ? recorder->LastWon() : std::optional<runs::SharedRun>());
    if (s.on_end) s.on_end(outcome);
    return;
  }
  const uint64_t step = world.FrameCount() - s.created;
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  while (s.next < s.run.input.size() && s.run.input[s.next].step <= step) {
    const runs::RunInput& e = s.run.input[s.next++];
    pointer.SetRecordedPointer(engine::Vec2(e.x, e.y), e.pressed);
  }
}

}  // namespace

void InstallReplay(engine::World& world, runs::SharedRun run,
                   std::function<void(const ReplayOutcome&)> on_end) {
  auto state = std::make_shared<ReplayState>();
  state->run = std::move(run);
  state->on_end = std::move(on_end);
  world.SetStepInputSource([state](engine::World& w) { StepReplay(w, *state); });
}
