// The swarm's advance along the road points: the dot-product test for a passed point, the
// frame that turns instead of advancing, the single end-of-path event, Move / Pause and the
// camera's end view when the last point becomes the target.

#include <gtest/gtest.h>

#include <vector>

#include "core/game_event.h"
#include "engine/platform/log.h"
#include "game/game.h"
#include "swarm/camera_ctrl.h"
#include "swarm_test_world.h"

namespace {

using engine::Ref;
using engine::Vec3;

// Counts the end-of-path events and keeps the payload of the last one.
class EndlessProbe final : public engine::Component {
  MS_COMPONENT(EndlessProbe)
  int calls = 0;
  Ref<ShoalSperm> last;
  void on_GameShoalMoveEndless(EventPayload para) {
    ++calls;
    last = PayloadAs<Ref<ShoalSperm>>(para);
  }

 protected:
  void OnCreate() override {
    GameEvent<GEvent>::Add(GEvent::GameShoalMoveEndless,
                           EventHandler::Of(this, &EndlessProbe::on_GameShoalMoveEndless));
  }
};

class PathFollowingTest : public swarm_test::SwarmWorld {
 protected:
  // 8 units per second at 1/32 s per frame: a step of exactly 0.25.
  ShoalSperm* MakeMovingShoal() {
    ShoalSperm* shoal = MakeShoal();
    if (shoal != nullptr) shoal->Speed = 8.0f;
    return shoal;
  }
  EndlessProbe* probe = world.CreateObject("probe")->AddComponent<EndlessProbe>();
};

TEST_F(PathFollowingTest, AdvancesAlongSegmentsAndTurnsInsteadOfAdvancingAtARoadPoint) {
  ShoalSperm* shoal = MakeMovingShoal();
  ASSERT_NE(shoal, nullptr);
  const std::vector<Vec3> path = {Vec3(0, 0, 0), Vec3(0, 0, 0.625f), Vec3(1, 0, 3.625f)};
  shoal->Move(path);
  EXPECT_EQ(shoal->Owner().Position(), path[0]);
  EXPECT_EQ(shoal->CurMoveIndex(), 1);

  std::vector<float> z;
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    z.push_back(shoal->Owner().Position().z);
  }
  // 0.25, 0.5, 0.75 (the overshoot past 0.625 is not corrected), then the frame that finds
  // road point 1 behind: it turns and does not advance.
  EXPECT_EQ(z, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.75f}));
  EXPECT_EQ(shoal->CurMoveIndex(), 2);
  const Vec3 forward = shoal->Owner().Forward();
  EXPECT_NEAR(glm::length(forward - engine::Normalize(path[2] - Vec3(0, 0, 0.75f))), 0.0f, 1e-5f)
      << "faces the new road point from where it stands";

  // Then along the new segment's direction, not toward the road point.
  Frames(1);
  const Vec3 expected = Vec3(0, 0, 0.75f) + engine::Normalize(path[2] - path[1]) * 0.25f;
  EXPECT_NEAR(glm::length(shoal->Owner().Position() - expected), 0.0f, 1e-6f);
}

TEST_F(PathFollowingTest, SendsTheEndOfPathOnceOnTheFrameThatPassesTheLastPoint) {
  ShoalSperm* shoal = MakeMovingShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->Move({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2)});
  int frame_of_event = -1;
  for (int frame = 1; frame <= 40; ++frame) {
    Frames(1);
    if (probe->calls == 1 && frame_of_event < 0) frame_of_event = frame;
  }
  EXPECT_EQ(probe->calls, 1);
  EXPECT_EQ(probe->last.Get(), shoal) << "the swarm is the payload";
  // z: 0.25 … 1.0 (4 frames, A·B = 0 at z = 1 still advances), 1.25 (5), passed at 6,
  // 1.5 … 2.25 (7–10), passed the last point at 11.
  EXPECT_EQ(frame_of_event, 11);
  EXPECT_EQ(shoal->Owner().Position().z, 2.25f) << "no advance after the end";
  EXPECT_TRUE(shoal->IsMoving()) << "the flag stays set";

  shoal->Move({Vec3(0, 0, 5), Vec3(0, 0, 6)});
  Frames(20);
  EXPECT_EQ(probe->calls, 2) << "once per Move(path)";
}

TEST_F(PathFollowingTest, ASidewaysDistanceFromTheSegmentIsCarriedAlong) {
  ShoalSperm* shoal = MakeMovingShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->Move({Vec3(0, 0, 0), Vec3(0, 0, 10)});
  shoal->Owner().SetPosition(Vec3(1.5f, 0, 1));
  Frames(8);
  EXPECT_EQ(shoal->Owner().Position(), Vec3(1.5f, 0, 3.0f));
}

TEST_F(PathFollowingTest, ASingleRoadPointNeverAdvancesNorEnds) {
  ShoalSperm* shoal = MakeMovingShoal();
  ASSERT_NE(shoal, nullptr);
  shoal->Move({Vec3(3, 0, 4)});
  Frames(10);
  EXPECT_EQ(shoal->Owner().Position(), Vec3(3, 0, 4));
  EXPECT_EQ(probe->calls, 0);
  shoal->Move({});
  Frames(2);
  EXPECT_EQ(probe->calls, 0);
}

TEST_F(PathFollowingTest, PauseStopsTheAdvanceAndMoveResumesIt) {
  ShoalSperm* shoal = MakeMovingShoal();
  ASSERT_NE(shoal, nullptr);
  AddMembers(*shoal, 2);
  const auto members = shoal->Sperms();
  EXPECT_EQ(members[0]->Animator->GetInteger("Ani"), 0);
  shoal->Move({Vec3(0, 0, 0), Vec3(0, 0, 10)});
  for (const auto& m : members) EXPECT_EQ(m->Animator->GetInteger("Ani"), 1);
  Frames(2);
  shoal->Pause();
  for (const auto& m : members) EXPECT_EQ(m->Animator->GetInteger("Ani"), 0);
  Frames(4);
  EXPECT_EQ(shoal->Owner().Position().z, 0.5f);
  shoal->AddSperm();
  EXPECT_EQ(shoal->Sperms()[2]->Animator->GetInteger("Ani"), 0) << "a new member starts at 0";
  shoal->Move();
  Frames(2);
  EXPECT_EQ(shoal->Owner().Position().z, 1.0f) << "resumes where it stopped";
  EXPECT_EQ(shoal->Sperms()[2]->Animator->GetInteger("Ani"), 1);
}

// ---- the camera's end view, through the game's camera ----

class PathCameraTest : public PathFollowingTest {};

TEST_F(PathCameraTest, StartsTheEndViewWhenTheLastPointBecomesTheTarget) {
  engine::SceneObject* level = nullptr;
  {
    engine::ScopedLogCapture quiet;  // the level has no runway, which the game reports
    level = Spawn("Scenes/Level");
  }
  ASSERT_NE(level, nullptr);
  Game* game = Game::Instance();
  if (game == nullptr) GTEST_SKIP() << "no Game instance in this build";
  ASSERT_NE(game->Camera(), nullptr);
  auto* ctrl = game->Camera()->GetComponent<CameraCtrl>();
  ASSERT_NE(ctrl, nullptr);
  ShoalSperm* shoal = level->FindChild("ShoalSperm")->GetComponent<ShoalSperm>();
  Frames(1);
  shoal->Speed = 8.0f;
  shoal->Move({Vec3(0, 0, 0), Vec3(0, 0, 0.625f), Vec3(0, 0, 5)});
  const float start_y = ctrl->Offset.y;
  Frames(3);  // z = 0.75: point 1 is behind, but the test runs on the next frame
  EXPECT_FALSE(ctrl->IsMoving());
  Frames(1);  // passes point 1: the last point is the target now
  EXPECT_EQ(shoal->CurMoveIndex(), 2);
  EXPECT_TRUE(ctrl->IsMoving());
  EXPECT_LT(ctrl->Offset.y, start_y);
  Frames(20);
  EXPECT_FLOAT_EQ(ctrl->Offset.y, start_y - 4.0f);
}

}  // namespace
