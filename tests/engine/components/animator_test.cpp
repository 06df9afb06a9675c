// The animator: every track of the selected clip lands on its object at the clip's own
// time, bit for bit what the curve gives, whatever the other animators of the frame play.
#include "engine/components/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "tests/support/one_step.h"

namespace {

using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::AnimationTrack;
using engine::Animator;
using engine::AnimatorController;
using engine::KeyframeCurve;
using engine::SceneObject;
using engine::Vec3;
using engine::WrapMode;

constexpr float kDt = 1.0f / 60.0f;

// A curve whose values differ at every frame time of a run, so that a value taken from the
// wrong time or the wrong track shows.
KeyframeCurve Swing(float from, float to, float period) {
  return KeyframeCurve({{0.0f, from, 0.0f, 0.0f}, {period, to, 0.0f, 0.0f}}, WrapMode::Hold,
                       WrapMode::PingPong);
}

// The clip's time after `frames` updates, summed as the animator sums it.
float ClipTime(int frames) {
  float t = 0.0f;
  for (int i = 0; i < frames; ++i) t += kDt;
  return t;
}

float Component(Vec3 v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Vec3 VectorOf(const SceneObject& o, AnimatedProperty property) {
  switch (engine::VectorOf(property)) {
    case engine::TransformVector::LocalPosition:
      return o.LocalPosition();
    case engine::TransformVector::LocalEulerAngles:
      return o.LocalEulerAngles();
    case engine::TransformVector::LocalScale:
      break;
  }
  return o.LocalScale();
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { world.SetStepLength(kDt); }

  // A root with children "A", "B", … (one per name) and an animator on the root.
  Animator* MakeAnimated(const std::shared_ptr<AnimatorController>& controller,
                         const std::vector<std::string>& children) {
    SceneObject* root = world.CreateObject("root");
    for (const std::string& name : children) world.CreateObject(name, root);
    auto* animator = root->AddComponent<Animator>();
    animator->controller = controller;
    return animator;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) test_support::TickOneStep(world, kDt);
  }

  engine::World world;
};

// Clip 0 of a controller whose parameter "Ani" defaults to 0; clip 1 is `second`.
std::shared_ptr<AnimatorController> Controller(AnimationClip first, AnimationClip second = {}) {
  auto controller = std::make_shared<AnimatorController>();
  controller->parameter = "Ani";
  first.name = "first";
  second.name = "second";
  controller->clips = {std::move(first), std::move(second)};
  controller->clipNameByValue = {{0, "first"}, {1, "second"}};
  return controller;
}

struct PropertyCase {
  AnimatedProperty property;
};

class AnimatorPropertyTest : public AnimatorTest,
                             public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(AnimatorPropertyTest, DrivesOneAxisAndLeavesTheOthersAsTheyWere) {
  const AnimatedProperty property = GetParam().property;
  const KeyframeCurve curve = Swing(-7.0f, 9.0f, 0.3f);
  AnimationClip clip;
  clip.tracks = {AnimationTrack{"A", property, curve}};
  Animator* animator = MakeAnimated(Controller(clip), {"A"});
  SceneObject* a = animator->Owner().FindChild("A");
  a->SetLocalPosition(Vec3(1, 2, 3));
  a->SetLocalEulerAngles(Vec3(4, 5, 6));
  a->SetLocalScale(Vec3(7, 8, 9));
  const Vec3 before = VectorOf(*a, property);
  const int axis = engine::AxisOf(property);
  for (int frame = 1; frame <= 40; ++frame) {
    Frames(1);
    const Vec3 now = VectorOf(*a, property);
    ASSERT_EQ(Component(now, axis), curve.Evaluate(ClipTime(frame))) << "frame " << frame;
    for (int other = 0; other < 3; ++other) {
      if (other != axis) {
        ASSERT_EQ(Component(now, other), Component(before, other));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Properties, AnimatorPropertyTest,
                         ::testing::Values(PropertyCase{AnimatedProperty::LocalPositionX},
                                           PropertyCase{AnimatedProperty::LocalPositionZ},
                                           PropertyCase{AnimatedProperty::LocalEulerAnglesX},
                                           PropertyCase{AnimatedProperty::LocalEulerAnglesY},
                                           PropertyCase{AnimatedProperty::LocalScaleY},
                                           PropertyCase{AnimatedProperty::LocalScaleZ}));

// Animators created in the same frame play in step, those created later lag behind, and
// some play another clip: each object must still get its own clip at its own time, however
// the animators alternate in the frame's pass.
TEST_F(AnimatorTest, AnimatorsInAndOutOfStepEachApplyTheirOwnClipAndTime) {
  AnimationClip swim;
  swim.tracks = {AnimationTrack{"A", AnimatedProperty::LocalEulerAnglesY, Swing(-28, 28, 0.22f)},
                 AnimationTrack{"B", AnimatedProperty::LocalScaleZ, Swing(0.6f, 0.66f, 0.22f)}};
  AnimationClip dash;
  dash.tracks = {AnimationTrack{"A", AnimatedProperty::LocalEulerAnglesY, Swing(-36, 36, 0.1f)},
                 AnimationTrack{"B", AnimatedProperty::LocalScaleZ, Swing(0.7f, 0.8f, 0.1f)}};
  const auto controller = Controller(swim, dash);
  struct Member {
    Animator* animator;
    int born;  // the frame after which it was created
    bool dashing;
  };
  std::vector<Member> members;
  // Six start times and two clips, alternating: more groups than a frame keeps apart.
  for (int born = 0; born < 6; ++born) {
    for (int i = 0; i < 3; ++i) {
      Animator* animator = MakeAnimated(controller, {"A", "B"});
      const bool dashing = (i + born) % 2 == 1;
      if (dashing) animator->SetInteger("Ani", 1);
      members.push_back(Member{animator, born, dashing});
    }
    Frames(1);
  }
  for (int frame = 6; frame < 30; ++frame) {
    Frames(1);
    for (size_t m = 0; m < members.size(); ++m) {
      const Member& member = members[m];
      const AnimationClip& clip = member.dashing ? dash : swim;
      const float t = ClipTime(frame + 1 - member.born);
      const SceneObject& self = member.animator->Owner();
      ASSERT_EQ(self.FindChild("A")->LocalEulerAngles().y, clip.tracks[0].curve.Evaluate(t))
          << "member " << m << " at frame " << frame;
      ASSERT_EQ(self.FindChild("B")->LocalScale().z, clip.tracks[1].curve.Evaluate(t))
          << "member " << m << " at frame " << frame;
    }
  }
}

// More tracks than an animator keeps within itself, on objects that come and go.
TEST_F(AnimatorTest, LongClipsAndMissingOrDestroyedTargets) {
  AnimationClip clip;
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G"};
  for (size_t i = 0; i < names.size(); ++i) {
    clip.tracks.push_back(AnimationTrack{names[i], AnimatedProperty::LocalPositionY,
                                         Swing(0.0f, 1.0f + static_cast<float>(i), 0.5f)});
  }
  // "G" is never there; "C" goes in the middle of the run.
  Animator* animator = MakeAnimated(Controller(clip), {"A", "B", "C", "D", "E", "F"});
  SceneObject& root = animator->Owner();
  for (int frame = 1; frame <= 30; ++frame) {
    if (frame == 12) world.Destroy(root.FindChild("C"));
    Frames(1);
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      const SceneObject* target = root.FindChild(names[i]);
      if (names[i] == "C" && frame >= 12) {
        ASSERT_EQ(target, nullptr);
        continue;
      }
      ASSERT_EQ(target->LocalPosition().y, clip.tracks[i].curve.Evaluate(ClipTime(frame)))
          << names[i] << " at frame " << frame;
    }
  }
}

TEST_F(AnimatorTest, ANewParameterValueStartsItsClipFromTheBeginning) {
  AnimationClip idle;
  idle.tracks = {AnimationTrack{"A", AnimatedProperty::LocalEulerAnglesY, Swing(-12, 12, 0.6f)}};
  AnimationClip swim;
  swim.tracks = {AnimationTrack{"B", AnimatedProperty::LocalScaleX, Swing(0.5f, 2.0f, 0.3f)}};
  Animator* animator = MakeAnimated(Controller(idle, swim), {"A", "B"});
  SceneObject* a = animator->Owner().FindChild("A");
  SceneObject* b = animator->Owner().FindChild("B");
  Frames(10);
  const float held = a->LocalEulerAngles().y;
  EXPECT_EQ(held, idle.tracks[0].curve.Evaluate(ClipTime(10)));
  animator->SetInteger("Ani", 1);
  Frames(5);
  EXPECT_EQ(a->LocalEulerAngles().y, held);  // no longer driven
  EXPECT_EQ(b->LocalScale().x, swim.tracks[0].curve.Evaluate(ClipTime(5)));
  animator->SetInteger("Ani", 0);
  Frames(3);
  EXPECT_EQ(a->LocalEulerAngles().y, idle.tracks[0].curve.Evaluate(ClipTime(3)));
}

TEST_F(AnimatorTest, SwitchedOffItHoldsThePoseAndResumesWhereItStopped) {
  AnimationClip clip;
  clip.tracks = {AnimationTrack{"A", AnimatedProperty::LocalPositionX, Swing(-1, 1, 0.4f)}};
  Animator* animator = MakeAnimated(Controller(clip), {"A"});
  SceneObject* a = animator->Owner().FindChild("A");
  Frames(8);
  const float held = a->LocalPosition().x;
  animator->SetEnabled(false);
  Frames(6);
  EXPECT_EQ(a->LocalPosition().x, held);
  animator->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(a->LocalPosition().x, clip.tracks[0].curve.Evaluate(ClipTime(9)));
}

}  // namespace

// Parameters of any number and name: each keeps its own value; one never set reads as the
// controller's default for its parameter, 0 for any other; setting the value a parameter
// already holds does not restart the clip.
TEST_F(AnimatorTest, ParametersKeepTheirOwnValues) {
  AnimationClip idle;
  idle.tracks = {AnimationTrack{"A", AnimatedProperty::LocalPositionX, Swing(-1, 1, 0.4f)}};
  AnimationClip swim;
  swim.tracks = {AnimationTrack{"A", AnimatedProperty::LocalPositionX, Swing(-2, 2, 0.3f)}};
  auto controller = Controller(idle, swim);
  controller->defaultValue = 1;
  Animator* animator = MakeAnimated(controller, {"A"});
  SceneObject* a = animator->Owner().FindChild("A");
  EXPECT_EQ(animator->GetInteger("Ani"), 1);
  EXPECT_EQ(animator->GetInteger("Speed"), 0);
  const std::vector<std::pair<std::string, int32_t>> set = {
      {"Speed", 3}, {"Mood", -4}, {"Side", 7}, {"a parameter with a long name", 9}, {"Mood", 5}};
  for (const auto& [name, value] : set) animator->SetInteger(name, value);
  EXPECT_EQ(animator->GetInteger("Speed"), 3);
  EXPECT_EQ(animator->GetInteger("Mood"), 5);
  EXPECT_EQ(animator->GetInteger("Side"), 7);
  EXPECT_EQ(animator->GetInteger("a parameter with a long name"), 9);
  EXPECT_EQ(animator->GetInteger("Ani"), 1);  // still the default: the swim clip plays
  Frames(4);
  EXPECT_EQ(a->LocalPosition().x, swim.tracks[0].curve.Evaluate(ClipTime(4)));
  animator->SetInteger("Ani", 1);  // the value it reads already: but now set, a restart
  Frames(2);
  EXPECT_EQ(a->LocalPosition().x, swim.tracks[0].curve.Evaluate(ClipTime(2)));
  animator->SetInteger("Ani", 1);  // the value it holds: no restart
  animator->SetInteger("Side", 7);
  Frames(3);
  EXPECT_EQ(a->LocalPosition().x, swim.tracks[0].curve.Evaluate(ClipTime(5)));
  animator->SetInteger("Ani", 0);
  Frames(1);
  EXPECT_EQ(a->LocalPosition().x, idle.tracks[0].curve.Evaluate(ClipTime(1)));
  EXPECT_EQ(animator->GetInteger("Speed"), 3);
}
