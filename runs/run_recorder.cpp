/*
 * Collects what a replay of the current game needs and, when the game is won, completes it with
 * the outcome and hands it on. GameReady opens the record with the seed, level and screen size;
 * the pointer observer adds input to it; OnUpdate watches the game's state and closes it. The
 * optional current_ is the switch for all of this: while it is empty, input and updates are
 * ignored. Input and result steps are both counted from the frame stored at GameReady, so they can
 * be compared with each other.
 */
#include "runs/run_recorder.h"

#include <cmath>

#include "core/saturating.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/daily_entry.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/run_seed.h"
#include "game/user.h"
#include "runs/content_version.h"
#include "swarm/shoal_sperm.h"

namespace {
struct RecorderSlot {
  engine::Ref<RunRecorder> recorder;
};
struct ContentVersionSlot {
  std::optional<uint32_t> version;
};

uint32_t RunningContentVersion(engine::World& world) {
  ContentVersionSlot& slot = world.State<ContentVersionSlot>();
  // Worked out at the first win and then kept for the life of the world.
  if (!slot.version) slot.version = ContentVersion(engine::Resources::Of(world).Root());
  return *slot.version;
}

// Rounds to whole pixels, 749.6 to 750; a size that is zero, negative or not finite becomes 0.
uint32_t PixelsOf(float size) {
  return std::isfinite(size) && size > 0.0f ? static_cast<uint32_t>(std::lround(size)) : 0u;
}
}  // namespace

RunRecorder* RunRecorder::Find(engine::World& world) {
  return world.State<RecorderSlot>().recorder.Get();
}

RunRecorder& RunRecorder::Install(engine::World& world) {
  if (RunRecorder* existing = Find(world)) return *existing;
  engine::SceneObject* object = world.CreateObject("RunRecorder");
  object->KeepAcrossScenes();
  RunRecorder* recorder = object->AddComponent<RunRecorder>();
  world.State<RecorderSlot>().recorder = recorder;
  return *recorder;
}

void RunRecorder::OnCreate() {
  GameEvent<GEvent>::Add(GEvent::GameReady, EventHandler::Of(this, &RunRecorder::on_GameReady));
  // The observer holds a ref and not a bare pointer, so a call after the recorder is gone does
  // nothing.
  const engine::Ref<RunRecorder> self(this);
  engine::PointerInput::Of(GetWorld()).SetObserver([self](engine::Vec2 position, bool pressed) {
    if (RunRecorder* recorder = self.Get()) recorder->OnPointer(position, pressed);
  });
}

void RunRecorder::OnDestroy() {
  GameEvent<GEvent>::Remove(GEvent::GameReady, EventHandler::Of(this, &RunRecorder::on_GameReady));
  engine::PointerInput::Of(GetWorld()).SetObserver(nullptr);
}

void RunRecorder::on_GameReady(EventPayload para) {
  const engine::Ref<Game>* game = para.Find<engine::Ref<Game>>();
  if (game == nullptr) return;
  engine::World& world = GetWorld();
  // Set for a daily game too, so RecordedGame names it although no input is kept.
  game_ = *game;
  if (PlayingDaily()) {
    // The day's level is no entry of the table: a code could not name it.
    current_.reset();
    return;
  }
  created_frame_ = world.FrameCount();
  last_was_move_ = false;
  too_long_ = false;
  runs::SharedRun run;
  run.seed = CurrentRunSeed(world);
  run.level = User::Instance().Data().level;
  const LevelConfig& table = LevelConfig::Instance();
  const int index = Game::ChooseLevel(table, run.level);
  // 0 stands for a level number that the table has no entry for.
  run.entry = index >= 0 ? table.Level[static_cast<size_t>(index)].ID : 0;
  const engine::Vec2 screen = engine::PointerInput::Of(world).InputScreenSize();
  run.width = PixelsOf(screen.x);
  run.height = PixelsOf(screen.y);
  current_ = std::move(run);
}

void RunRecorder::OnPointer(engine::Vec2 position, bool pressed) {
  if (!current_ || too_long_) return;
  const engine::PointerInput& pointer = engine::PointerInput::Of(GetWorld());
  // The observer runs before the change is applied: the pointer still holds the old state here,
  // which is what makes this comparison work.
  if (pointer.Pressed() == pressed && pointer.InputPosition() == position) return;  // no change
  const uint64_t steps = GetWorld().FrameCount() - created_frame_;
  runs::RunInput input{static_cast<uint32_t>(steps), position.x, position.y, pressed};
  std::vector<runs::RunInput>& list = current_->input;
  const bool move = pointer.Pressed() == pressed;
  // Within one step only the last place of a move is ever read: moves are merged, a change
  // of the pressed state (which the pointer routing sees with its place) is kept.
  if (move && last_was_move_ && !list.empty() && list.back().step == input.step) {
    // Only a move may be overwritten. A press and then two moves in step 12 leave two records: the
    // press with its place, and the last move.
    list.back() = input;
    return;
  }
  if (list.size() >= kMaxInputs) {
    // The run is given up as a whole, since input cut off at the limit would not play the same
    // game.
    too_long_ = true;
    return;
  }
  list.push_back(input);
  last_was_move_ = move;
}

void RunRecorder::OnUpdate() {
  if (!current_) return;
  Game* game = game_.Get();
  if (game == nullptr) {
    current_.reset();
    return;
  }
  const Game::State state = game->GameState();
  if (state == Game::State::Runing || state == Game::State::Ready) {
    const ShoalSperm* shoal = game->GetShoalSperm();
    // Refreshed on each step before the end, so at the win it still holds the last count read.
    current_->swarm = shoal != nullptr ? shoal->SpermCount() : 0;
  } else if (state == Game::State::Lose) {
    current_.reset();
  } else if (state == Game::State::Win) {
    // Emptied at once, so that later steps in the Win state do not report the run again.
    runs::SharedRun run = std::move(*current_);
    current_.reset();
    if (too_long_) return;
    engine::World& world = GetWorld();
    run.result_step = static_cast<uint32_t>(world.FrameCount() - created_frame_);
    const GameRunTimeData& data = game->RunTimeData();
    // Uses the level stored at GameReady, the one the run code carries: 12 diamonds at level 3
    // with EndLessPos 2 give 30.
    run.reward = SaturatingMultiply(SaturatingAdd(data.Diamonds, run.level), data.EndLessPos);
    run.content_version = RunningContentVersion(world);
    // Both are stored before the callback, which may therefore already read LastWon and
    // LastWonGame.
    last_won_ = run;
    last_won_game_ = game_;
    if (on_won_) on_won_(run);
  }
}
