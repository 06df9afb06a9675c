// Arithmetic gates: the operation of each label on the swarm, once; the used-up mark;
// operands that are not numbers, negative, zero for a division, or far beyond the cap.
#include "track/door.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/components/text_label.h"
#include "engine/scene/scene_object.h"
#include "tests/support/case_name.h"
#include "tests/track/track_world.h"

namespace {

using engine::Ref;
using engine::Vec3;
using track_test::TrackWorld;

class DoorTest : public TrackWorld {
 protected:
  // A gate at z = 5 whose label reads `label`, armed (its first frame has run).
  Door* MakeGate(const std::string& label) {
    engine::SceneObject* gate = Spawn("Prefab/Gate", Vec3(0, 0, 5));
    gate->FindChild("Label")->GetComponent<engine::TextLabel>()->SetText(label);
    Frames(1);
    return gate->GetComponent<Door>();
  }
};

struct GateCase {
  std::string label;
  int members;
  int expected;
  int vibrations;
  bool used_up;
};

void PrintTo(const GateCase& c, std::ostream* os) {
  *os << '"' << c.label << "\" on " << c.members;
}

class DoorOperation : public DoorTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(DoorOperation, ChangesTheSwarmOnce) {
  const GateCase& c = GetParam();
  ShoalSperm* shoal = MakeShoal(c.members);
  Door* door = MakeGate(c.label);
  door->OnTriggerEntry(BodyOf(shoal->Sperms().front()));
  EXPECT_EQ(shoal->SpermCount(), c.expected);
  EXPECT_EQ(Vibrations(), c.vibrations);
  EXPECT_EQ(door->Enabled(), !c.used_up);
  Frames(1);
  EXPECT_EQ(shoal->Owner().FindChild("Anchor")->ChildCount(), static_cast<size_t>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, DoorOperation,
    ::testing::Values(GateCase{"+10", 5, 15, 1, true}, GateCase{" + 1 0 ", 5, 15, 1, true},
                      GateCase{"-3", 5, 2, 1, true}, GateCase{"-5", 3, 0, 1, true},
                      GateCase{"x3", 10, 30, 1, true}, GateCase{"x1", 10, 10, 1, true},
                      GateCase{"x0", 10, 10, 1, true}, GateCase{"x2", 200, 251, 1, true},
                      GateCase{"\xC3\xB7"
                               "2",
                               7, 3, 1, true},
                      GateCase{"\xC3\xB7"
                               "3",
                               1, 1, 1, true},
                      GateCase{"\xC3\xB7"
                               "1",
                               7, 7, 1, true},
                      // Negative operands: nothing to add or remove; a negative divisor keeps one.
                      GateCase{"+-3", 5, 5, 1, true}, GateCase{"--3", 5, 5, 1, true},
                      GateCase{"\xC3\xB7-2", 7, 1, 1, true},
                      // Division by zero leaves the swarm as it is, used up, with its vibration.
                      GateCase{"\xC3\xB7"
                               "0",
                               7, 7, 1, true},
                      // Operands far beyond the cap stop at 251; the product is taken in 64 bits,
                      // so a product that would wrap to a positive 32-bit number adds nothing.
                      GateCase{"+2000000000", 3, 251, 1, true},
                      GateCase{"x2147483647", 2, 251, 1, true},
                      GateCase{"x-2147483648", 3, 3, 1, true},
                      GateCase{"-2000000000", 4, 0, 1, true},
                      GateCase{"\xC3\xB7"
                               "2147483647",
                               9, 1, 1, true},
                      // Another operator fires and does nothing; an operand that is no whole number
                      // uses the gate up without a vibration; a label without operand never arms.
                      GateCase{"?5", 5, 5, 1, true}, GateCase{"X3", 5, 5, 1, true},
                      GateCase{"+abc", 5, 5, 0, true}, GateCase{"+1.5", 5, 5, 0, true},
                      GateCase{"+", 5, 5, 0, false}, GateCase{"", 5, 5, 0, false}),
    [](const auto& info) {
      return test_support::IndexedCaseName(
          info, info.param.label + " on " + std::to_string(info.param.members));
    });

TEST_F(DoorTest, RemovedMembersVanishWithoutDying) {
  ShoalSperm* shoal = MakeShoal(6);
  const std::vector<Ref<Sperm>> before = shoal->Sperms();
  Door* door = MakeGate("-4");
  // The entering member may be among the removed: the gate does not touch it afterwards.
  door->OnTriggerEntry(BodyOf(before.back()));
  EXPECT_EQ(shoal->SpermCount(), 2);
  int removed = 0;
  for (const Ref<Sperm>& member : before) {
    const std::vector<Ref<Sperm>> now = shoal->Sperms();
    if (std::find(now.begin(), now.end(), member) != now.end()) continue;
    ++removed;
    EXPECT_FALSE(member->IsKilled());
  }
  EXPECT_EQ(removed, 4);
  EXPECT_EQ(EffectCount("effect_die"), 0);
  EXPECT_EQ(Vibrations(), 1);  // the gate's own, none per member
  Frames(1);
  int alive = 0;
  for (const Ref<Sperm>& member : before) alive += member ? 1 : 0;
  EXPECT_EQ(alive, 2);  // their objects went at the end of the frame
}

TEST_F(DoorTest, StrangerVibratesAndLeavesTheGateArmed) {
  ShoalSperm* shoal = MakeShoal(2);
  Door* door = MakeGate("+3");
  door->OnTriggerEntry(Stranger());
  EXPECT_TRUE(door->Enabled());
  EXPECT_EQ(shoal->SpermCount(), 2);
  EXPECT_EQ(Vibrations(), 1);

  door->OnTriggerEntry(BodyOf(shoal->Sperms().front()));
  EXPECT_EQ(shoal->SpermCount(), 5);
  door->OnTriggerEntry(BodyOf(shoal->Sperms().back()));  // used up: ignored, silent
  door->OnTriggerEntry(Stranger());
  EXPECT_EQ(shoal->SpermCount(), 5);
  EXPECT_EQ(Vibrations(), 2);
}

TEST_F(DoorTest, LabelIsReadBeforeTheFirstFrameOnly) {
  ShoalSperm* shoal = MakeShoal(1);
  Door* door = MakeGate("+ 2");
  EXPECT_EQ(door->OptStr(), "+");
  EXPECT_EQ(door->ValueStr(), "2");
  EXPECT_EQ(door->LabelText->Text(), "+ 2");  // the label itself is left as it is
  door->LabelText->SetText("x9");
  Frames(1);
  door->OnTriggerEntry(BodyOf(shoal->Sperms().front()));
  EXPECT_EQ(shoal->SpermCount(), 3);
}

TEST_F(DoorTest, ManyMembersThroughTheVolumeInOneFrameFireOnce) {
  ShoalSperm* shoal = MakeShoal(20);
  MakeGate("+10");
  // Every member crosses the thin gate between two frames; the sweep finds them all.
  shoal->Owner().SetPosition(Vec3(0, 0, 10));
  Frames(1);
  EXPECT_EQ(shoal->SpermCount(), 30);
  EXPECT_EQ(Vibrations(), 1);
  Frames(30);
  EXPECT_EQ(shoal->SpermCount(), 30);
  EXPECT_EQ(Vibrations(), 1);
}

}  // namespace
