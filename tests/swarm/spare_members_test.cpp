// Spare members: copies of the member template built ahead, taken by AddSperm. A swarm that
// takes spares must move, frame for frame, as one that builds each member when it joins.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "tests/swarm/swarm_test_world.h"

namespace {

using engine::SceneObject;

// The raw bytes go into the string, so a later comparison is bit for bit: there is no tolerance,
// and even 0.0 and -0.0 count as different.
std::string Bits(const void* data, size_t size) {
  std::string out(size, '\0');
  std::memcpy(out.data(), data, size);
  return out;
}

// Walks the tree depth first. The brackets record nesting and sibling order, so a copy hung under
// another parent or at another place among its siblings changes the text. Inactive children are
// visited too.
void Describe(const SceneObject& o, std::ostringstream& out) {
  out << o.Name() << (o.ActiveInHierarchy() ? "+" : "-") << o.Components().size();
  const engine::Mat4& m = o.LocalToWorld();
  out << Bits(&m, sizeof m) << "[";
  for (size_t i = 0; i < o.ChildCount(); ++i) Describe(*o.Child(i), out);
  out << "]";
}

// The swarm's whole tree each frame while members join in three waves, one beyond the spares.
std::vector<std::string> Joining(int spares, int* left = nullptr) {
  engine::World world;
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/swarm");
  world.SetStepLength(swarm_test::kDt);
  // Both runs must draw the same random numbers, or they would differ for reasons that have
  // nothing to do with spares.
  engine::Runtime::Of(world).SetSeed(3);
  SceneObject* root = engine::InstantiatePath(world, "Prefab/Shoal", nullptr);
  // EXPECT with an explicit return, because ASSERT macros need a function that returns void.
  EXPECT_NE(root, nullptr);
  if (root == nullptr) return {};
  // Away from the origin and turned, where a copy's placement under its holder would show.
  root->SetPosition(engine::Vec3(2.0f, 0.0f, 5.0f));
  root->SetLocalEulerAngles(engine::Vec3(0.0f, 30.0f, 0.0f));
  world.Tick(swarm_test::kDt);
  ShoalSperm& shoal = *root->GetComponent<ShoalSperm>();
  // Spares still waiting must lie outside root's tree: Describe would write them down as extra
  // children and the two runs would differ from frame 0.
  if (spares > 0) shoal.WarmMembers(spares);
  std::vector<std::string> frames;
  for (int f = 0; f < 90; ++f) {
    // Two members at each of frames 0, 20 and 40 make six, so with five spares the last AddSperm
    // finds none left.
    if (f == 0 || f == 20 || f == 40) {
      for (int i = 0; i < 2; ++i) shoal.AddSperm();
    }
    // The removal falls between the second and third waves, so the last two join a swarm that has
    // already lost its first member.
    if (f == 30) shoal.RemoveSperm(shoal.Members().front().Get());
    std::ostringstream out;
    Describe(*root, out);
    // The link back to the swarm is not part of the tree, so it is recorded apart, as 1 or 0 per
    // member.
    for (const auto& member : shoal.Members()) out << (member->Shoal.Get() == &shoal);
    frames.push_back(out.str());
    world.Tick(swarm_test::kDt);
  }
  if (left != nullptr) *left = shoal.SpareCount();
  return frames;
}

TEST(SpareMembersTest, ASwarmTakingSparesMovesAsOneBuildingEachMember) {
  swarm_test::RegisterComponents();
  const std::vector<std::string> built = Joining(0);
  int left = -1;
  const std::vector<std::string> spared = Joining(5, &left);
  ASSERT_EQ(built.size(), spared.size());
  for (size_t f = 0; f < built.size(); ++f) {
    // Comparing inside ASSERT_TRUE keeps the binary strings out of the failure message.
    ASSERT_TRUE(built[f] == spared[f]) << "the swarms part at frame " << f;
  }
  EXPECT_EQ(left, 0) << "five spares taken, the sixth member built";
}

class SpareMembersWorldTest : public swarm_test::SwarmWorld {};

TEST_F(SpareMembersWorldTest, TheOldestSpareIsTakenAndJoinsUnderTheAnchorActive) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->WarmMembers(2);
  EXPECT_EQ(shoal->SpareCount(), 2);
  const size_t objects = world.LiveObjectCount();
  shoal->AddSperm();
  EXPECT_EQ(world.LiveObjectCount(), objects) << "nothing built";
  EXPECT_EQ(shoal->SpareCount(), 1);
  const Sperm* member = shoal->Members().back().Get();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Owner().Parent(), shoal->ShoalAnchor.Get());
  EXPECT_EQ(shoal->ShoalAnchor->Child(shoal->ShoalAnchor->ChildCount() - 1), &member->Owner());
  EXPECT_TRUE(member->Owner().ActiveInHierarchy());
  // The argument is the number to have ready, not the number to add: one spare is left, and asking
  // for 2 gives 2, not 3.
  shoal->WarmMembers(2);
  EXPECT_EQ(shoal->SpareCount(), 2) << "topped up again";
}

}  // namespace
