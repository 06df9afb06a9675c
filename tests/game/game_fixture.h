/*
 * Sets up a separate world for each test and gives tests control over time and service calls. The
 * constructor registers the component types, points the resources at the test content and installs
 * the recording client, all before a derived fixture or a test body creates objects. Tests then
 * advance the world with Run or Frame and compare the analytics calls as text, in the order they
 * arrived.
 */
#pragma once
// A headless world with the game's test content (tests/data/game), every component type
// registered, a recording analytics client and a fixed frame time of 1/8 s (exact in
// binary, so timers and waits end on whole frames).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/all_components.h"
#include "core/core_components.h"
#include "core/game_event.h"
#include "device/device_components.h"
#include "engine/platform/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/runtime/engine_components.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/services/service_clients.h"
#include "game/game_components.h"
#include "services/services_components.h"
#include "swarm/swarm_components.h"
#include "track/track_components.h"
#include "ui/ui_components.h"

namespace game_test {

// Runs for each fixture object, so it can run repeatedly within one test process; the registration
// has to accept that.
inline void RegisterEverything() {
  RegisterAllComponents();
}

// One analytics call, as text: "ProgressionEvent Start 1 2 - 12" (p3 "-" when none,
// score "-" when none), "Initialize", "SubscribeImpressions"…
class RecordingAnalytics final : public engine::AnalyticsClient {
 public:
  std::vector<std::string> calls;

  std::vector<std::string> Progressions() const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // rfind with position 0 looks only at the start of the string, so it acts as a prefix check.
      if (c.rfind("ProgressionEvent", 0) == 0) out.push_back(c);
    }
    return out;
  }

  void Initialize() override { calls.push_back("Initialize"); }
  void RequestTrackingAuthorization(
      std::shared_ptr<engine::TrackingAuthorizationListener>) override {
    calls.push_back("RequestTrackingAuthorization");
  }
  void SubscribeImpressions() override { calls.push_back("SubscribeImpressions"); }
  void ProgressionEvent(engine::ProgressionStatus status, std::string_view p1, std::string_view p2,
                        std::string_view p3, std::optional<int32_t> score) override {
    // A score of 0 is written as 0, so it stays distinct from a missing score.
    calls.push_back("ProgressionEvent " + engine::Name(status) + " " + std::string(p1) + " " +
                    std::string(p2) + " " + (p3.empty() ? "-" : std::string(p3)) + " " +
                    (score ? std::to_string(*score) : "-"));
  }
  void AdEvent(engine::AdAction, engine::AdType, std::string_view, std::string_view) override {
    calls.push_back("AdEvent");
  }
  void ErrorEvent(engine::ErrorSeverity, std::string_view) override {
    calls.push_back("ErrorEvent");
  }
};

constexpr float kFrame = 0.125f;

class GameFixture : public ::testing::Test {
 protected:
  // world and analytics are declared further down but are built before this body runs, so both can
  // be used here.
  GameFixture() {
    RegisterEverything();
    engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game");
    engine::ServiceClients::Of(world).SetAnalytics(analytics);
    world.SetStepLength(kFrame);
  }

  // Whole frames of kFrame covering `seconds`.
  void Run(float seconds) {
    // Rounds to the nearest frame count: 1 s gives 8 frames, and anything under half a frame gives
    // none.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) world.Tick(kFrame);
  }
  void Frame() { world.Tick(kFrame); }

  engine::MemoryPreferenceStore& Store() {
    // The cast is unchecked, so the store behind engine::Preferences() has to be a
    // MemoryPreferenceStore.
    return static_cast<engine::MemoryPreferenceStore&>(engine::Preferences());
  }

  // Lines containing `part` among those captured.
  static int CountLines(const engine::ScopedLogCapture& log, std::string_view part) {
    int n = 0;
    for (const std::string& line : log.Lines()) {
      // A line counts once, however often it contains the text.
      if (line.find(part) != std::string::npos) ++n;
    }
    return n;
  }

  engine::World world;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
};

}  // namespace game_test
