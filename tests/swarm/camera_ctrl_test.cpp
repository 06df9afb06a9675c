// The follow camera: the offset measured on creation, the follow step that never moves
// sideways, the end view (lower and tilt up) and the glide to a new target, whose timer
// steps run after the follow step of the same frame.

#include <gtest/gtest.h>

#include "engine/components/camera.h"
#include "engine/platform/log.h"
#include "swarm/camera_ctrl.h"
#include "swarm_test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// 1/8 s frames: a half-second move takes four frame steps, the first inside the call.
constexpr float kStep = 0.125f;

class CameraCtrlTest : public swarm_test::SwarmWorld {
 protected:
  CameraCtrlTest() {
    world.SetStepLength(kStep);
    rig = Spawn("Prefab/Camera");
    target = rig->FindChild("Target");
    camera = rig->FindChild("Camera");
    egg = rig->FindChild("Egg");
    ctrl = camera->GetComponent<CameraCtrl>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kStep);
  }
  // Frame time 1/8 s: the eased share of a move after `steps` of its four steps.
  static float Eased(int steps) { return engine::SmoothStep(0, 1, float(steps) / 4.0f); }

  SceneObject* rig = nullptr;
  SceneObject* target = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* egg = nullptr;
  CameraCtrl* ctrl = nullptr;
};

TEST_F(CameraCtrlTest, FollowsInHeightAndAlongTheTrackButNeverSideways) {
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(ctrl->Offset, Vec3(2, 6, -8)) << "measured on creation";
  target->SetPosition(Vec3(3, 1, 40));
  Steps(1);
  EXPECT_EQ(camera->Position(), Vec3(0, 7, 32));
}

TEST_F(CameraCtrlTest, DrawsBelowOtherCamerasWithADepthTexture) {
  auto* cam = camera->GetComponent<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->depth, 3) << "as authored until its first frame";
  Steps(1);
  EXPECT_EQ(cam->depth, -1);
  EXPECT_TRUE(cam->depthTexture);
}

TEST_F(CameraCtrlTest, EndVisualAngleLowersByFourAndTiltsUpByFifteen) {
  ASSERT_EQ(ctrl->Offset.y, 6.0f);
  ASSERT_EQ(camera->LocalEulerAngles().x, 30.0f);
  ctrl->EndVisualAngle();
  // The first step ran inside the call.
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 6.0f - 4.0f * Eased(1));
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 30.0f - 15.0f * Eased(1));
  Steps(1);  // e = 0.5
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 4.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 22.5f);
  // The height reaches the camera through the follow step, which ran before this frame's
  // timer step: it used the offset of the step inside the call.
  EXPECT_FLOAT_EQ(camera->Position().y, 6.0f - 4.0f * Eased(1));
  Steps(2);  // e = 1
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 2.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 15.0f);
  EXPECT_TRUE(ctrl->IsMoving());
  Steps(1);
  EXPECT_FALSE(ctrl->IsMoving());
  EXPECT_FLOAT_EQ(camera->Position().y, 2.0f);
  EXPECT_EQ(camera->LocalEulerAngles().y, 0.0f);
  EXPECT_EQ(camera->LocalEulerAngles().z, 0.0f);

  ctrl->EndVisualAngle();  // a second time: another 4 down and 15 up
  Steps(4);
  EXPECT_FLOAT_EQ(ctrl->Offset.y, -2.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 0.0f);
}

TEST_F(CameraCtrlTest, ANewEndVisualAngleRestartsFromWhereTheRunningOneStopped) {
  ctrl->EndVisualAngle();
  Steps(1);
  ctrl->EndVisualAngle();
  Steps(4);
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 0.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 7.5f);
}

TEST_F(CameraCtrlTest, DoLookAtStopsTheLoweringWhereItIs) {
  ctrl->EndVisualAngle();
  Steps(1);
  ctrl->DoLookAt(egg);
  EXPECT_FALSE(ctrl->Runing());
  Steps(6);
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 4.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 22.5f);
  EXPECT_TRUE(ctrl->Runing());
}

TEST_F(CameraCtrlTest, DoLookAtGlidesLinearlyIncludingXThenTheFollowStepTakesOver) {
  target->SetPosition(Vec3(-2, 0, 0));  // camera x offset becomes 0 relative to the egg below
  Steps(1);
  ctrl->Offset = Vec3(0, 6, -8);
  Steps(1);
  const Vec3 start = camera->Position();
  ASSERT_EQ(start, Vec3(0, 6, -8));
  ctrl->followTarget = egg;  // at (2, 0, 50)
  const Vec3 end = egg->Position() + ctrl->Offset;

  ctrl->DoLookAt(egg);
  EXPECT_EQ(camera->Position(), start + (end - start) * 0.25f)
      << "the first step ran inside the call";
  EXPECT_FALSE(ctrl->Runing());
  Steps(1);  // e = 0.5: the glide's step overrides the follow step
  EXPECT_EQ(camera->Position(), start + (end - start) * 0.5f);
  EXPECT_EQ(camera->Position().x, 1.0f) << "halfway toward the target's x";
  egg->SetPosition(Vec3(9, 9, 90));  // fixed at the call: the glide keeps its course
  Steps(2);
  EXPECT_EQ(camera->Position(), end);
  Steps(1);  // completion
  EXPECT_TRUE(ctrl->Runing());
  EXPECT_FALSE(ctrl->IsMoving());
  EXPECT_EQ(camera->Position(), end);
  Steps(1);
  EXPECT_EQ(camera->Position().x, 0.0f) << "the follow step alone: x back to 0";
}

TEST_F(CameraCtrlTest, DoLookAtWithoutATargetIsLoggedAndIgnored) {
  engine::ScopedLogCapture log;
  ctrl->DoLookAt(nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(ctrl->Runing());
  EXPECT_FALSE(ctrl->IsMoving());
}

// Switched off in the middle of moves, the camera stops them where they are; switched on
// again, every kind of move runs whole once more, glide and lowering in turn.
TEST_F(CameraCtrlTest, MovesRunAgainAfterTheCameraWasSwitchedOffMidway) {
  ctrl->EndVisualAngle();
  Steps(1);
  camera->SetActive(false);
  Steps(2);
  EXPECT_FALSE(ctrl->IsMoving());
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 4.0f);  // held at e = 0.5
  camera->SetActive(true);
  ctrl->EndVisualAngle();
  Steps(4);
  EXPECT_FALSE(ctrl->IsMoving());
  EXPECT_FLOAT_EQ(ctrl->Offset.y, 0.0f);
  EXPECT_FLOAT_EQ(camera->LocalEulerAngles().x, 7.5f);

  const Vec3 start = camera->Position();
  ctrl->DoLookAt(egg);
  const Vec3 end = egg->Position() + ctrl->Offset;
  camera->SetActive(false);
  camera->SetActive(true);
  ctrl->DoLookAt(egg);  // from where the first glide was stopped, after its first step
  Steps(4);
  EXPECT_FALSE(ctrl->IsMoving());
  EXPECT_TRUE(ctrl->Runing());
  EXPECT_NE(start, end);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(camera->Position()[axis], end[axis], 1e-4f) << "axis " << axis;
  }
}

TEST_F(CameraCtrlTest, TheMovesEndWithTheCamera) {
  ctrl->EndVisualAngle();
  world.Destroy(rig);
  Steps(3);
  EXPECT_EQ(world.FindObjectByName("Camera"), nullptr);
}

}  // namespace
