#pragma once
// A real level of the game's own resources for benchmarks: a world booted headless from
// the first scene (as the headless host does, with the progress in memory), the saved
// level's game started with a press, and its swarm held at a chosen number of members.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/all_components.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "game/user.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"

namespace bench {

inline constexpr float kFrameTime = 1.0f / 60.0f;
inline constexpr float kScreenWidth = 750.0f;
inline constexpr float kScreenHeight = 1334.0f;

// The project's resources folder, beside this file's folder.
inline std::filesystem::path ResourcesDir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
}

// The game's log lines (one or two per level) would interleave with the benchmark table.
class DiscardLog final : public engine::LogSink {
 public:
  DiscardLog() : previous_(engine::SetLogSink(this)) {}
  ~DiscardLog() override { engine::SetLogSink(previous_); }
  DiscardLog(const DiscardLog&) = delete;
  DiscardLog& operator=(const DiscardLog&) = delete;
  void Write(std::string_view) override {}

 private:
  engine::LogSink* previous_ = nullptr;
};

class RealLevel {
 public:
  // Boots the first scene and starts the first game; `error` says why when Ready() is false.
  RealLevel() {
    RegisterAllComponents();
    world_ = std::make_unique<engine::World>();
    world_->SetStepLength(kFrameTime);
    engine::Runtime::Of(*world_).SetSeed(1);
    engine::Runtime::Of(*world_).GetDevice().SetNetworkOverride(true);
    engine::Resources::Of(*world_).SetRoot(ResourcesDir());
    engine::PointerInput::Of(*world_).SetScreenSize(engine::Vec2(kScreenWidth, kScreenHeight));
    if (engine::InstantiatePath(*world_, "Scenes/Boot") == nullptr) {
      error_ = "the first scene does not load from " + ResourcesDir().string();
      return;
    }
    for (int i = 0; i < 600 && Game::Instance() == nullptr; ++i) world_->Tick(kFrameTime);
    Start();
  }

  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  engine::World& World() { return *world_; }
  ShoalSperm& Swarm() { return *Game::Instance()->GetShoalSperm(); }
  bool Running() const {
    const Game* game = Game::Instance();
    return game != nullptr && game->GameState() == Game::State::Runing &&
           game->GetShoalSperm() != nullptr;
  }

  // Adds or removes members until the swarm has `n` (or is full).
  void SetMembers(int n) {
    ShoalSperm& swarm = Swarm();
    while (swarm.SpermCount() < n) {
      const int before = swarm.SpermCount();
      swarm.AddSperm();
      if (swarm.SpermCount() == before) break;  // full
    }
    while (swarm.SpermCount() > n) swarm.RemoveSperm(swarm.Sperms().back().Get());
  }

  // Plays on for `seconds` (the members swim to their places, the swarm moves on).
  void Play(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrameTime) world_->Tick(kFrameTime);
  }

  // The same level again from its start.
  // Mid-run: the second cell, with the members the track took put back; they swim to their
  // places and grow to full size. Whether the level is still running there.
  bool PlayToMidRun(int members) {
    SetMembers(members);
    Play(6.0f);
    SetMembers(members);
    Play(1.0f);
    return Running();
  }
  void Restart() {
    Game::CreateGame(User::Instance().Data().level);
    world_->Tick(kFrameTime);
    Start();
  }

 private:
  // Presses on the start screen and lets go, as a player's first tap.
  void Start() {
    const Game* game = Game::Instance();
    if (game == nullptr || game->GameState() != Game::State::Ready) {
      error_ = "no level is ready to start";
      return;
    }
    engine::PointerInput& pointer = engine::PointerInput::Of(*world_);
    pointer.SetPointer(engine::Vec2(kScreenWidth * 0.5f, kScreenHeight * 0.4f), true);
    world_->Tick(kFrameTime);
    pointer.SetPointer(pointer.Position(), false);
    world_->Tick(kFrameTime);
    if (!Running()) error_ = "the level did not start on a press";
  }

  DiscardLog quiet_;
  std::unique_ptr<engine::World> world_;
  std::string error_;
};

}  // namespace bench
