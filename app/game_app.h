#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/all_components.h"
#include "app/app_options.h"
#include "app/input_replay.h"
#include "app/trace_writer.h"
#include "engine/audio/audio_device.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "runs/run_replay.h"

// The running game as every host drives it: one world, booted from the first scene, and
// one frame body (input, tick, trace) that the headless loop, the desktop window loop and
// the web main loop all call.
class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();

  // Sets up the world's services and resources and instantiates the first scene.
  bool Boot(const std::filesystem::path& resources, std::string& error);
  // The audio output Boot gives the world (before anything can make a sound); without one
  // the world keeps its silent device (headless runs, tests).
  void UseAudio(std::unique_ptr<engine::AudioDevice> audio) { audio_ = std::move(audio); }
  void Frame(float dt);
  // A player that acts at the start of every simulation step, before the replayed input
  // (the autoplay bot): it plays the same game whatever the display frame time. Call
  // after Boot.
  void SetFrameHook(std::function<void(engine::World&)> hook);
  // True once --frames is reached.
  bool Done() const;
  // --replay: the world plays the shared run's input, not the player's.
  bool Replaying() const { return !options_.replay.empty(); }
  // The replay's "My game" button (not a button of the world's own: a replay's recorded
  // presses must meet what they met when recorded); the host tests real presses on it.
  engine::SceneObject* ReplayBackButton() const;
  // How the replay ended, once its result has shown.
  const std::optional<ReplayOutcome>& ReplayResult() const { return replay_outcome_; }

  engine::World& World() { return *world_; }
  const AppOptions& Options() const { return options_; }
  uint64_t FramesRun() const { return frames_run_; }

  static constexpr const char* kFirstScene = "Scenes/Boot";

 private:
  AppOptions options_;
  std::unique_ptr<engine::World> world_;
  InputReplay replay_;
  TraceWriter trace_;
  uint64_t frames_run_ = 0;
  std::optional<ReplayOutcome> replay_outcome_;
  engine::Ref<engine::SceneObject> replay_banner_;
  std::unique_ptr<engine::AudioDevice> audio_;
};
