#pragma once
// Whole-game tests: the real resources, booted headless through the same GameApp as the
// executable, with the saved progress in a data folder of the test's own.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "tools/bot.h"
#include "ui/ui_root.h"

namespace e2e {

// The whole file as text ("" when it cannot be read): a trace the game wrote.
inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The save key of the shipped settings (GameName "Morrowseed").
inline constexpr const char* kSaveKey = "Morrowseed_SAVE_DATA";
// Whole levels at 30 frames a second, each frame one step of 1/30 s: the outcome is the
// same as at 60 (the balance tables are measured at both), in half the steps, and the
// tests see the game after every step.
inline constexpr float kFrame = 1.0f / 30.0f;

class WholeGame : public ::testing::Test {
 protected:
  WholeGame() {
    static int counter = 0;
    data_dir_ = std::filesystem::temp_directory_path() /
                ("ms_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
  }
  ~WholeGame() override {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir_, ignored);
  }

  AppOptions Options() const {
    AppOptions o;
    o.headless = true;
    o.dt = kFrame;
    o.seed = 7;
    o.resources = MS_RESOURCES_DIR;
    o.data_dir = data_dir_;
    return o;
  }

  // Stores a saved record before boot, as an earlier session would have left it.
  void SaveBeforeBoot(const std::string& record) {
    engine::FilePreferenceStore store(data_dir_);
    store.SetString(kSaveKey, record);
    ASSERT_TRUE(store.Flush());
  }

  // The record under the save key as a restart would find it (none when nothing is saved).
  std::optional<std::string> SavedText() const {
    const engine::FilePreferenceStore store(data_dir_);
    return store.Get(kSaveKey);
  }

  // Boots from `options.resources` (the project's resources unless a test points elsewhere).
  GameApp& Boot(AppOptions options) {
    const std::filesystem::path resources = options.resources;
    app_ = std::make_unique<GameApp>(std::move(options));
    std::string error;
    EXPECT_TRUE(app_->Boot(resources, error)) << error;
    app_->World().SetStepLength(kFrame);
    return *app_;
  }

  // Boots and lets a bot play (it presses, steers, and answers nothing unless asked).
  GameApp& BootWithBot(AppOptions options, BotOptions bot) {
    GameApp& app = Boot(std::move(options));
    app.SetFrameHook(MakeBotHook(bot));
    return app;
  }

  engine::World& World() { return app_->World(); }
  double Time() { return World().Time(); }
  void Frame() { app_->Frame(kFrame); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // Frames until `done` holds or `seconds` of game time have passed; whether it held.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double end = Time() + seconds;
    while (!done()) {
      if (Time() >= end) return false;
      Frame();
    }
    return true;
  }

  static Game::State State() {
    const Game* game = Game::Instance();
    return game != nullptr ? game->GameState() : Game::State::None;
  }

  template <class T>
  static T* Shown() {
    if (!UIRoot::HasInstance()) return nullptr;
    T* screen = UIRoot::Instance().FindUI<T>();
    return screen != nullptr && screen->Owner().ActiveInHierarchy() ? screen : nullptr;
  }

  // Lifts the finger, presses on the named UI object and lifts there (three frames): a click
  // as a player makes it. `before_release` runs just before the frame that clicks.
  template <class F>
  void Click(const std::string& name, F before_release) {
    engine::PointerInput& pointer = engine::PointerInput::Of(World());
    pointer.SetPointer(pointer.Position(), false);
    Frame();
    const std::optional<engine::Vec2> centre = engine::ScreenCentreOf(World(), name);
    ASSERT_TRUE(centre.has_value()) << "no UI object named " << name << " on the screen";
    pointer.SetPointer(*centre, true);
    Frame();
    before_release();
    pointer.SetPointer(*centre, false);
    Frame();
  }
  void Click(const std::string& name) {
    Click(name, [] {});
  }

  // The game's own log lines are not the test's output; they stay readable here.
  engine::ScopedLogCapture log_;
  std::filesystem::path data_dir_;
  std::unique_ptr<GameApp> app_;
};

}  // namespace e2e
