#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "core/game_event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "runs/run_code.h"

class Game;

// Keeps what makes each game replayable, without touching it: the seed the game was
// created with, the saved level, the screen size and every change of the pointer from the
// game's creation on, counted in steps since then; when the game is won, the outcome. It
// only listens (the pointer's observer, the game's events, the game's state read once a
// step); no rule of the game reads it.
class RunRecorder final : public engine::Component {
  MS_COMPONENT(RunRecorder)

  static RunRecorder* Find(engine::World& world);
  // One per world, on an object of its own kept across scenes.
  static RunRecorder& Install(engine::World& world);

  // Called once for each won run, when its win screen shows (`content_version` filled in).
  void SetOnWon(std::function<void(const runs::SharedRun&)> on_won) { on_won_ = std::move(on_won); }
  // The last won run, if any.
  const std::optional<runs::SharedRun>& LastWon() const { return last_won_; }
  // The game that run was won in.
  engine::Ref<Game> LastWonGame() const { return last_won_game_; }
  // The game being recorded and the world's step count when it was created.
  engine::Ref<Game> RecordedGame() const { return game_; }
  uint64_t CreatedAtFrame() const { return created_frame_; }

  // More input than this (about an hour of steady steering) makes the run not shareable.
  static constexpr size_t kMaxInputs = 1u << 18;

  void on_GameReady(EventPayload para);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  void OnPointer(engine::Vec2 position, bool pressed);

  std::function<void(const runs::SharedRun&)> on_won_;
  std::optional<runs::SharedRun> current_;
  std::optional<runs::SharedRun> last_won_;
  engine::Ref<Game> game_;
  engine::Ref<Game> last_won_game_;
  uint64_t created_frame_ = 0;
  bool last_was_move_ = false;  // the last input kept the pressed state it found
  bool too_long_ = false;
};
