// A gate that fires lights up its own panel and fades back to the panel's colour; the
// material it shares with every other gate stays as it is.
#include "track/gate_flash.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/material.h"
#include "engine/components/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"
#include "track/door.h"

namespace {

using engine::ColorRGBA;
using engine::Vec3;
using track_test::TrackWorld;

class GateFlashTest : public TrackWorld {
 protected:
  engine::MeshRenderer* PanelOf(engine::SceneObject* gate) {
    return gate->FindChild("Panel")->GetComponent<engine::MeshRenderer>();
  }
  static ColorRGBA ColourOf(engine::MeshRenderer* panel) {
    return panel->HasPrivateMaterial() ? panel->GetMaterial()->color
                                       : panel->SharedMaterial()->color;
  }
};

void ExpectColour(const ColorRGBA& actual, const ColorRGBA& expected, int line) {
  SCOPED_TRACE(line);
  EXPECT_NEAR(actual.r, expected.r, 1e-4f);
  EXPECT_NEAR(actual.g, expected.g, 1e-4f);
  EXPECT_NEAR(actual.b, expected.b, 1e-4f);
  EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

TEST_F(GateFlashTest, OnlyTheFiredGateFlashesAndItEndsInItsOwnColour) {
  const ColorRGBA own{0.2f, 0.4f, 0.8f, 0.5f};
  ShoalSperm* shoal = MakeShoal(1);
  engine::SceneObject* fired = Spawn("Prefab/FlashingGate", Vec3(-3, 0, 5));
  engine::SceneObject* other = Spawn("Prefab/FlashingGate", Vec3(3, 0, 5));
  Frames(1);
  ExpectColour(ColourOf(PanelOf(fired)), own, __LINE__);

  fired->GetComponent<Door>()->OnTriggerEntry(BodyOf(shoal->Sperms().front()));
  Frames(1);
  ExpectColour(ColourOf(PanelOf(fired)), ColorRGBA{1, 1, 1, 1}, __LINE__);  // the flash at its peak
  ExpectColour(ColourOf(PanelOf(other)), own, __LINE__);
  // The material asset that every other gate draws with is untouched.
  EXPECT_FALSE(PanelOf(other)->HasPrivateMaterial());
  ExpectColour(PanelOf(other)->SharedMaterial()->color, own, __LINE__);

  Frames(15);  // half of the 0.5 s
  const ColorRGBA half = ColourOf(PanelOf(fired));
  EXPECT_NEAR(half.r, (1.0f + own.r) * 0.5f, 0.02f);
  Frames(30);
  ExpectColour(ColourOf(PanelOf(fired)), own, __LINE__);
  ExpectColour(ColourOf(PanelOf(other)), own, __LINE__);
}

// A panel whose material is replaced after the gate started (a level's colours put on it)
// flashes from and back to the replacement, and leaves the replacement asset as it was.
TEST_F(GateFlashTest, APanelRecolouredAfterTheStartEndsInItsNewColour) {
  const ColorRGBA level{0.7f, 0.1f, 0.3f, 1.0f};
  ShoalSperm* shoal = MakeShoal(1);
  engine::SceneObject* gate = Spawn("Prefab/FlashingGate", Vec3(0, 0, 5));
  Frames(1);
  auto replacement = std::make_shared<engine::Material>();
  replacement->color = level;
  PanelOf(gate)->SetSharedMaterial(replacement);
  Frames(1);

  gate->GetComponent<Door>()->OnTriggerEntry(BodyOf(shoal->Sperms().front()));
  Frames(1);
  ExpectColour(ColourOf(PanelOf(gate)), ColorRGBA{1, 1, 1, 1}, __LINE__);
  ExpectColour(replacement->color, level, __LINE__);
  Frames(45);
  ExpectColour(ColourOf(PanelOf(gate)), level, __LINE__);
  ExpectColour(replacement->color, level, __LINE__);
}

}  // namespace
