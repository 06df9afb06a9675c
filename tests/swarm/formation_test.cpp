// The swarm's circular formation: radius by member count, placement of fresh and placed
// members, recentring, the once-per-changed-count pass, the member cap and tail materials.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/mesh_renderer.h"
#include "engine/components/text_label.h"
#include "swarm_test_world.h"
#include "tests/support/case_name.h"

namespace {

using engine::Vec3;
using swarm_test::SwarmWorld;

struct RadiusCase {
  int members;
  float radius;
};

class FormationRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

// Equal areas give the formula: n disks of radius 0.75 cover n * pi * 0.75^2, and a single disk of
// that area has radius 0.75 * sqrt(n). Four members give 0.75 * 2 = 1.5. The table's literals are
// checked as well as the formula.
TEST_P(FormationRadiusTest, IsTheRadiusOfADiskAsLargeAsAllMemberDisks) {
  const RadiusCase c = GetParam();
  EXPECT_NEAR(ShoalSperm::FormationRadius(c.members), c.radius, 1e-5f);
  EXPECT_NEAR(ShoalSperm::FormationRadius(c.members), 0.75f * std::sqrt(float(c.members)), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Counts, FormationRadiusTest,
                         ::testing::Values(RadiusCase{0, 0.0f}, RadiusCase{1, 0.75f},
                                           RadiusCase{4, 1.5f}, RadiusCase{100, 7.5f},
                                           RadiusCase{251, 11.882235f}),
                         [](const auto& info) {
                           return std::to_string(info.param.members) + "Members";
                         });

class FormationTest : public SwarmWorld {};

TEST_F(FormationTest, TheFirstMemberStaysAtTheCentreAndIsMarkedPlaced) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->AddSperm();
  ASSERT_EQ(shoal->SpermCount(), 1);
  Sperm& first = *shoal->Sperms()[0];
  EXPECT_EQ(first.Owner().Parent(), shoal->ShoalAnchor.Get());
  EXPECT_EQ(first.LastShoalRadius, 0.0f) << "fresh until a pass places it";

  // Runs the pass directly instead of waiting for a frame. The target is the member's place less
  // the mean of all places, which for one member is zero, and the radius mark changes from 0 to
  // 0.75.
  shoal->SpreadOut();
  ASSERT_TRUE(first.TargetLocalPos().has_value());
  EXPECT_EQ(*first.TargetLocalPos(), Vec3(0.0f)) << "a lone member is its own mean";
  EXPECT_EQ(first.LastShoalRadius, 0.75f);
  EXPECT_EQ(shoal->LastShoalRadius(), 0.75f);
}

// Placed members move from where they stand when the pass runs (not from their last
// targets): once with the formation at rest, once in the middle of its motions.
class FourAndOneTest : public SwarmWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(FourAndOneTest, PlacedMembersMoveOutByTheGrowthWhenAFifthJoins) {
  const bool at_rest = GetParam();
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 4);
  if (at_rest) {
    Settle(*shoal);
  } else {
    // Six frames are meant to stop partway through the motions; the assertion below fails if the
    // first two members have both already arrived, since the case would then merely repeat the one
    // at rest.
    Frames(6);
    ASSERT_TRUE(shoal->Sperms()[0]->IsMoving() || shoal->Sperms()[1]->IsMoving());
  }
  // Holds in mid-motion too, because the radius is recorded when the pass runs, not when the
  // members arrive: 0.75 * sqrt(4) = 1.5.
  ASSERT_EQ(shoal->LastShoalRadius(), 1.5f);
  // Taken just before the addition, as the expected places are measured from where the members
  // stand now.
  const std::vector<Vec3> before = LocalPositions(*shoal);

  shoal->AddSperm();
  Settle(*shoal);
  const std::vector<Vec3> after = LocalPositions(*shoal);
  ASSERT_EQ(after.size(), 5u);
  // 0.75 * sqrt(5) = 1.677051, less 1.5 leaves 0.177051.
  const float growth = ShoalSperm::FormationRadius(5) - 1.5f;
  EXPECT_NEAR(growth, 0.177051f, 1e-5f);

  // Each placed member went out along its own radial direction by the growth, and then
  // every target was shifted by one common mean.
  const Vec3 mean = before[0] + engine::Normalize(before[0]) * growth - after[0];
  // Member 0 agrees by construction, since the mean was solved from it. Members 1 to 3 are the
  // real test that one shift was applied to all.
  for (size_t i = 0; i < 4; ++i) {
    const Vec3 expected = before[i] + engine::Normalize(before[i]) * growth - mean;
    EXPECT_NEAR(glm::length(after[i] - expected), 0.0f, 1e-5f) << "member " << i;
  }
  // The fresh member was drawn within the radius of one fresh member (0.75).
  EXPECT_LE(glm::length(after[4] + mean), 0.75f + 1e-5f);
  Vec3 sum(0.0f);
  for (const Vec3& p : after) sum += p;
  EXPECT_NEAR(glm::length(sum), 0.0f, 1e-5f) << "the targets are centred on the anchor";
  EXPECT_EQ(shoal->Sperms()[4]->LastShoalRadius, ShoalSperm::FormationRadius(5));
}

INSTANTIATE_TEST_SUITE_P(Formation, FourAndOneTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("AtRest") : std::string("MidMotion");
                         });

TEST_F(FormationTest, RemovalPullsMembersInAndCarriesNearOnesThroughTheCentre) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 6);
  Settle(*shoal);
  // A symmetric layout (its mean stays 0): two members nearer to the centre than the
  // loss of radius, two far out, one exactly at the centre.
  const std::vector<Vec3> layout = {Vec3(0.1f, 0, 0), Vec3(-0.1f, 0, 0), Vec3(0, 0, 2),
                                    Vec3(0, 0, -2),   Vec3(0.0f),        Vec3(5, 0, 5)};
  // Keeps the list as it was before the removal, so that index 5 still names the removed member
  // and can show when its object goes.
  const auto members = shoal->Sperms();
  // The swarm has settled, so no running motion overwrites these positions before the removal
  // triggers a new pass.
  for (size_t i = 0; i < layout.size(); ++i) members[i]->Owner().SetLocalPosition(layout[i]);

  shoal->RemoveSperm(members[5].Get());
  EXPECT_EQ(shoal->SpermCount(), 5) << "the list changes at once";
  EXPECT_TRUE(members[5]) << "the object goes at the end of the frame";
  Frames(1);
  EXPECT_FALSE(members[5]);
  Settle(*shoal);

  // 0.75 * (sqrt(6) - sqrt(5)) is about 0.160. A member at x = 0.1 therefore ends near -0.060, and
  // one at z = 2 near 1.840. The member at the exact centre has no direction to move in and is
  // expected to stay.
  const float loss = ShoalSperm::FormationRadius(6) - ShoalSperm::FormationRadius(5);
  ASSERT_GT(loss, 0.1f);
  const std::vector<Vec3> expected = {Vec3(0.1f - loss, 0, 0), Vec3(loss - 0.1f, 0, 0),
                                      Vec3(0, 0, 2 - loss), Vec3(0, 0, loss - 2), Vec3(0.0f)};
  const std::vector<Vec3> after = LocalPositions(*shoal);
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(glm::length(after[i] - expected[i]), 0.0f, 1e-5f) << "member " << i;
  }
  EXPECT_LT(after[0].x, 0.0f) << "carried through the centre to the other side";
}

TEST_F(FormationTest, AKillAndAnAddInOneFrameRunNoPass) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 3);
  Settle(*shoal);
  const std::vector<Vec3> before = LocalPositions(*shoal);

  // One leaves and one joins before the next frame, so the count is 3 again when it is compared
  // and no pass starts. The survivors move up one place in the list, which is why before[1] is
  // compared with member 0 below.
  shoal->Sperms()[0]->Kill();
  shoal->AddSperm();
  // Long enough for a motion started by mistake to show in the positions.
  Frames(40);
  ASSERT_EQ(shoal->SpermCount(), 3);
  const Sperm& newcomer = *shoal->Sperms()[2];
  EXPECT_EQ(newcomer.Owner().LocalPosition(), Vec3(0.0f)) << "waits at the anchor's origin";
  EXPECT_EQ(newcomer.LastShoalRadius, 0.0f);
  EXPECT_FALSE(newcomer.IsMoving());
  EXPECT_EQ(shoal->Sperms()[0]->Owner().LocalPosition(), before[1]);
  EXPECT_EQ(shoal->Sperms()[1]->Owner().LocalPosition(), before[2]);
  const auto* tail = newcomer.TailRenderer.Get();
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->SharedMaterial()->ResourcePath(), "Materials/TailTemplate")
      << "no pass, no tail material";

  shoal->AddSperm();  // the count changes again: the waiting member is placed now
  Frames(1);
  EXPECT_NE(newcomer.LastShoalRadius, 0.0f);
}

// The count is tested before the addition, so a swarm of 250 still accepts one more and ends at
// 251. Here 255 are asked for and the last four are refused.
TEST_F(FormationTest, AdditionsGoOnWhileTheCountIsAtMost250) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 245);
  AddMembers(*shoal, 10);
  EXPECT_EQ(shoal->SpermCount(), 251);
  EXPECT_EQ(shoal->SpermCount(), ShoalSperm::kMaxMembers);
  Frames(1);
  EXPECT_NEAR(shoal->LastShoalRadius(), 11.882235f, 1e-5f);
}

TEST_F(FormationTest, AnEmptiedSwarmPlacesNothingAndShowsZero) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 2);
  Frames(1);
  EXPECT_EQ(shoal->Text->Text(), "2");
  // Going from 2 to 0 is a changed count as well, so the recorded radius must fall to
  // FormationRadius(0), which is 0, instead of keeping its last value.
  for (const auto& member : shoal->Sperms()) shoal->RemoveSperm(member.Get());
  Frames(1);
  EXPECT_EQ(shoal->SpermCount(), 0);
  EXPECT_EQ(shoal->LastShoalRadius(), 0.0f);
  EXPECT_EQ(shoal->Text->Text(), "0");
}

TEST_F(FormationTest, RemovingAMemberThatIsNotListedDoesNothing) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 2);
  Sperm* first = shoal->Sperms()[0].Get();
  shoal->RemoveSperm(first);
  // No frame has run since the first removal, so the object still exists and the pointer is valid,
  // but it is no longer listed. The count must drop only once, from 2 to 1.
  shoal->RemoveSperm(first);
  shoal->RemoveSperm(nullptr);
  EXPECT_EQ(shoal->SpermCount(), 1);
}

// ---- tail materials ----

struct TailCase {
  int members;
  int authored;  // how many TailMats the swarm has
  std::string expected;
};

class TailMaterialTest : public SwarmWorld, public ::testing::WithParamInterface<TailCase> {};

// Up to 49 members use entry 0, 50 to 99 entry 1, and 100 or more entry 2, limited to the last
// entry present: 100 members with two materials get entry 1.
TEST_P(TailMaterialTest, FollowsTheCountThresholds) {
  const TailCase c = GetParam();
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  // Done before any member is added, because the material is chosen during the pass. The cases
  // only shorten the list to 3 entries or fewer.
  shoal->TailMats.resize(static_cast<size_t>(c.authored));
  AddMembers(*shoal, c.members);
  Frames(1);
  for (const auto& member : shoal->Sperms()) {
    const engine::MeshRenderer* tail = member->TailRenderer.Get();
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(tail->SharedMaterial(), nullptr);
    // ASSERT stops at the first wrong tail, so one fault is not reported up to 100 times.
    ASSERT_EQ(tail->SharedMaterial()->ResourcePath(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TailMaterialTest,
    ::testing::Values(TailCase{1, 3, "Materials/Tail0"}, TailCase{49, 3, "Materials/Tail0"},
                      TailCase{50, 3, "Materials/Tail1"}, TailCase{99, 3, "Materials/Tail1"},
                      TailCase{100, 3, "Materials/Tail2"},
                      // Fewer entries than the count needs: the last one there is.
                      TailCase{100, 2, "Materials/Tail1"}, TailCase{50, 1, "Materials/Tail0"},
                      // None at all: the tails keep the template's material.
                      TailCase{100, 0, "Materials/TailTemplate"}),
    [](const auto& info) {
      // Gives names such as "00_1_members_3_materials"; the spaces become underscores because
      // GoogleTest does not accept them.
      return test_support::IndexedCaseName(info, std::to_string(info.param.members) + " members " +
                                                     std::to_string(info.param.authored) +
                                                     " materials");
    });

TEST_F(FormationTest, TheCountLabelFollowsEveryFrame) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  EXPECT_EQ(shoal->Text->Text(), "0");
  AddMembers(*shoal, 12);
  // The label is refreshed by the frame, so it is read only after one has run.
  Frames(1);
  EXPECT_EQ(shoal->Text->Text(), "12");
}

}  // namespace
