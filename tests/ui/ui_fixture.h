#pragma once
// A headless world on the screens' test content (tests/data/ui): every component type
// registered, the screen holder instantiated from its prefab, and pointer steps that go
// through the real UI pointer routing.

#include <gtest/gtest.h>

#include <string>

#include "app/all_components.h"
#include "core/core_components.h"
#include "device/device_components.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/engine_components.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_toolkit_components.h"
#include "game/game_components.h"
#include "services/services_components.h"
#include "swarm/swarm_components.h"
#include "track/track_components.h"
#include "ui/ui_components.h"
#include "ui/ui_root.h"

namespace ui_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/ui");
    RegisterAllComponents();
  }

  // The screen holder of the first scene, with its canvas.
  UIRoot& Root() {
    if (!UIRoot::HasInstance()) {
      engine::SceneObject* root = engine::InstantiatePath(world, "Prefab/UIRoot");
      EXPECT_NE(root, nullptr) << "Prefab/UIRoot does not load";
    }
    return UIRoot::Instance();
  }

  // One frame with the pointer at `p`, pressed or not.
  void Pointer(engine::Vec2 p, bool pressed) {
    engine::PointerInput::Of(world).SetPointer(p, pressed);
    world.Tick(kFrame);
  }
  // Press and lift over the centre of the UI object of that name, one frame each.
  void ClickOn(const std::string& name) {
    const auto centre = engine::ScreenCentreOf(world, name);
    ASSERT_TRUE(centre.has_value()) << "no active UI object named " << name;
    Pointer(*centre, true);
    Pointer(*centre, false);
  }

  engine::World world;
};

}  // namespace ui_test
