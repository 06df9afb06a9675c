#pragma once
// A headless world for the track objects: the test templates under tests/data/track, every
// component type registered, vibrations counted, a swarm built from the member template.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_components.h"
#include "engine/colliders/collider.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/platform/vibration_host.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/engine_components.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game.h"
#include "game/game_components.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "swarm/swarm_components.h"
#include "track/track_components.h"

namespace track_test {

inline constexpr float kDt = 1.0f / 60.0f;

class TrackWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    engine::RegisterEngineComponents(registry);
    RegisterCoreComponents(registry);
    RegisterGameComponents(registry);
    RegisterSwarmComponents(registry);
    RegisterTrackComponents(registry);
    engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/track");
    engine::Runtime::Of(world).GetDevice().SetVibrationHost(vibrations);
    world.SetStepLength(kDt);
  }

  // Instantiates `path` under a holder already standing at `position`, so that its
  // colliders appear there: a volume created elsewhere and then moved would sweep over the
  // way between in its first frame.
  engine::SceneObject* Spawn(std::string_view path, engine::Vec3 position = engine::Vec3(0.0f),
                             engine::SceneObject* parent = nullptr) {
    engine::SceneObject* holder = world.CreateObject(std::string(path) + " holder", parent);
    holder->SetPosition(position);
    engine::SceneObject* object = engine::InstantiatePath(world, path, holder);
    EXPECT_NE(object, nullptr) << path;
    return object;
  }

  template <class T>
  T* SpawnWith(std::string_view path, engine::Vec3 position = engine::Vec3(0.0f)) {
    engine::SceneObject* object = Spawn(path, position);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }

  // A swarm of `members` at `position`, all of them at the anchor's origin.
  ShoalSperm* MakeShoal(int members, engine::Vec3 position = engine::Vec3(0.0f),
                        engine::SceneObject* parent = nullptr) {
    engine::SceneObject* object = engine::InstantiatePath(world, "Prefab/Shoal", parent);
    EXPECT_NE(object, nullptr);
    if (object == nullptr) return nullptr;
    object->SetPosition(position);  // before the members, which have colliders
    auto* shoal = object->GetComponent<ShoalSperm>();
    for (int i = 0; i < members; ++i) shoal->AddSperm();
    EXPECT_EQ(shoal->SpermCount(), members);
    return shoal;
  }

  // The current game: an object named "Game" holding the swarm as its child.
  Game* MakeGame() {
    engine::ScopedLogCapture quiet;  // a game without a runway says so
    engine::SceneObject* object = world.CreateObject("Game");
    return object->AddComponent<Game>();
  }

  static engine::Collider& BodyOf(const engine::Ref<Sperm>& member) {
    return *member->Owner().GetComponent<engine::SphereCollider>();
  }

  // A collider that is no swarm member.
  engine::Collider& Stranger() {
    engine::SceneObject* object = world.CreateObject("Stranger");
    object->SetPosition(engine::Vec3(0, -100, 0));
    return *object->AddComponent<engine::SphereCollider>();
  }

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }
  void Seconds(float seconds, float dt = kDt) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

  // Effect copies of that name now in the scene.
  int EffectCount(std::string_view name) const {
    int count = 0;
    for (const engine::SceneObject* root : world.Roots()) {
      if (root->IsAlive() && root->Name() == name) ++count;
    }
    return count;
  }
  const engine::SceneObject* FirstEffect(std::string_view name) const {
    for (const engine::SceneObject* root : world.Roots()) {
      if (root->IsAlive() && root->Name() == name) return root;
    }
    return nullptr;
  }

  int Vibrations() const { return vibrations->Calls(); }

  engine::World world;
  std::shared_ptr<engine::RecordingVibrationHost> vibrations =
      std::make_shared<engine::RecordingVibrationHost>();
};

}  // namespace track_test
