#pragma once
// A headless world with the swarm's test content (tests/data/swarm) and a frame time that
// binary floats hold exactly, so that timer fractions and path steps come out exact.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/device_components.h"
#include "engine/platform/device.h"
#include "engine/platform/vibration_host.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/engine_components.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game_components.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "swarm/swarm_components.h"

namespace swarm_test {

inline constexpr float kDt = 1.0f / 32.0f;

inline void RegisterComponents() {
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
  engine::RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  RegisterSwarmComponents(registry);
  RegisterDeviceComponents(registry);
}

class SwarmWorld : public ::testing::Test {
 protected:
  explicit SwarmWorld(std::string root = MS_TEST_DATA_DIR "/swarm") {
    RegisterComponents();
    engine::Resources::Of(world).SetRoot(root);
    world.SetStepLength(kDt);
    engine::Runtime::Of(world).GetDevice().SetVibrationHost(vibration);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kDt);
  }

  engine::SceneObject* Spawn(const std::string& path, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* object = engine::InstantiatePath(world, path, parent);
    EXPECT_NE(object, nullptr) << path;
    return object;
  }

  // The swarm template, instantiated and through its first frame (input registered).
  ShoalSperm* MakeShoal(const std::string& path = "Prefab/Shoal") {
    engine::SceneObject* object = Spawn(path);
    if (object == nullptr) return nullptr;
    Frames(1);
    return object->GetComponent<ShoalSperm>();
  }

  static void AddMembers(ShoalSperm& shoal, int n) {
    for (int i = 0; i < n; ++i) shoal.AddSperm();
  }

  // Ticks until no member has a pending target or a running motion (the formation is
  // where its last pass put it). Fails after ten simulated seconds.
  void Settle(const ShoalSperm& shoal) {
    for (int frame = 0; frame < 320; ++frame) {
      Frames(1);
      bool busy = false;
      for (const auto& member : shoal.Sperms()) {
        busy = busy || member->IsMoving() || member->TargetLocalPos().has_value();
      }
      if (!busy) return;
    }
    ADD_FAILURE() << "the formation did not settle";
  }

  static std::vector<engine::Vec3> LocalPositions(const ShoalSperm& shoal) {
    std::vector<engine::Vec3> out;
    for (const auto& member : shoal.Sperms()) out.push_back(member->Owner().LocalPosition());
    return out;
  }

  engine::World world;
  std::shared_ptr<engine::RecordingVibrationHost> vibration =
      std::make_shared<engine::RecordingVibrationHost>();
};

}  // namespace swarm_test
