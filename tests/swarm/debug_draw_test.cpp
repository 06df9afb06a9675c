// The swarm's debug overlay: a red wire sphere of the last formation radius at the anchor,
// a green one of a member's radius at every member.

#include <gtest/gtest.h>

#include "engine/debug/debug_draw.h"
#include "swarm_test_world.h"

namespace {

using engine::ColorRGBA;
using engine::DebugDraw;
using engine::DebugLine;
using engine::Vec3;

class SwarmDebugDrawTest : public swarm_test::SwarmWorld {
 protected:
  // The lines of one colour whose ends all lie at `radius` from `centre`.
  static int LinesAround(const std::vector<DebugLine>& lines, ColorRGBA color, Vec3 centre,
                         float radius) {
    int n = 0;
    for (const DebugLine& line : lines) {
      if (!(line.color == color)) continue;
      if (std::abs(glm::length(line.a - centre) - radius) < 1e-4f &&
          std::abs(glm::length(line.b - centre) - radius) < 1e-4f) {
        ++n;
      }
    }
    return n;
  }
  static int LinesOf(const std::vector<DebugLine>& lines, ColorRGBA color) {
    int n = 0;
    for (const DebugLine& line : lines) n += line.color == color ? 1 : 0;
    return n;
  }
  static constexpr ColorRGBA kRed{1, 0, 0, 1};
  static constexpr ColorRGBA kGreen{0, 1, 0, 1};
};

TEST_F(SwarmDebugDrawTest, DrawsTheFormationAndEveryMemberWhileTheOverlayIsOn) {
  ShoalSperm* shoal = MakeShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->Owner().SetPosition(Vec3(0, 0, 20));
  shoal->ShoalAnchor->SetLocalPosition(Vec3(1.5f, 0, 0));
  DebugDraw& draw = DebugDraw::Of(world);

  draw.Clear();
  Frames(1);
  EXPECT_TRUE(draw.Lines().empty()) << "off by default";

  draw.enabled = true;
  draw.Clear();
  Frames(1);
  EXPECT_EQ(LinesOf(draw.Lines(), kRed), 0) << "no formation radius yet";

  AddMembers(*shoal, 4);
  Settle(*shoal);
  draw.Clear();
  Frames(1);
  const auto& lines = draw.Lines();
  const int red = LinesOf(lines, kRed);
  EXPECT_GT(red, 0);
  EXPECT_EQ(LinesAround(lines, kRed, Vec3(1.5f, 0, 20), 1.5f), red);
  const int green = LinesOf(lines, kGreen);
  EXPECT_EQ(green, 4 * red) << "one sphere per member";
  for (const auto& member : shoal->Sperms()) {
    EXPECT_EQ(LinesAround(lines, kGreen, member->Owner().Position(), Sperm::RADIUS), red);
  }
}

}  // namespace
