// The render frame built from the scene: what is drawn, in scene order, and where, between
// the last two simulation steps.
#include "engine/runtime/render_frame_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/text_label.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_input.h"

namespace engine {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class RenderFrameBuilderTest : public ::testing::Test {
 public:
  RenderFrameBuilderTest() { PointerInput::Of(world).SetScreenSize(Vec2(750, 1334)); }

  SceneObject* Mesh(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->AddComponent<MeshRenderer>();
    return o;
  }
  const RenderFrame& Build(float alpha = 1.0f) {
    BuildRenderFrame(world, Vec2(750, 1334), frame, alpha);
    return frame;
  }
  Vec3 DrawnAt(size_t mesh, float alpha) { return Vec3(Build(alpha).meshes.at(mesh).model[3]); }

  World world;
  RenderFrame frame;
};

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(RenderFrameBuilderTest, DrawsBetweenTheLastTwoSteps) {
  SceneObject* o = Mesh("o");
  Build();  // the first drawn frame starts keeping poses
  world.Tick(kStep);
  o->SetLocalPosition(Vec3(2, 0, 0));
  o->SetLocalEulerAngles(Vec3(0, 90, 0));
  o->SetLocalScale(Vec3(3.0f));
  world.Tick(kStep);
  ExpectNear(DrawnAt(0, 0.5f), Vec3(1, 0, 0));
  ExpectNear(DrawnAt(0, 0.0f), Vec3(0, 0, 0));
  // Half way round and half way grown: +z turned 45 degrees towards +x, scaled by 2.
  const Mat4 half = Build(0.5f).meshes[0].model;
  ExpectNear(Vec3(half * Vec4(0, 0, 1, 0)), Vec3(std::sqrt(2.0f), 0, std::sqrt(2.0f)));
  // At 1 (the default) the matrix of the step itself, exactly.
  EXPECT_EQ(Build().meshes[0].model, o->LocalToWorld());
  EXPECT_EQ(Build(1.0f).meshes[0].model, o->LocalToWorld());

  // A step without a move: drawn where it stands at any alpha, exactly.
  world.Tick(kStep);
  EXPECT_EQ(Build(0.3f).meshes[0].model, o->LocalToWorld());
}

TEST_F(RenderFrameBuilderTest, AChildOfAMovingParentMovesWithIt) {
  SceneObject* parent = world.CreateObject("parent");
  Mesh("child", parent)->SetLocalPosition(Vec3(0, 1, 0));
  Build();
  world.Tick(kStep);
  parent->SetLocalPosition(Vec3(0, 0, 4));
  world.Tick(kStep);
  ExpectNear(DrawnAt(0, 0.25f), Vec3(0, 1, 1));
}

// What must not smear: an object without a pose from the step before, or one that jumped.
TEST_F(RenderFrameBuilderTest, NewAndTeleportedObjectsAreDrawnWhereTheyAre) {
  struct Case {
    const char* name;
    // Runs between the two steps on an object drawn at the origin; returns what to look at.
    std::function<SceneObject*(RenderFrameBuilderTest&, SceneObject& drawn)> act;
  };
  const std::vector<Case> cases = {
      {"created during the last step",
       [](RenderFrameBuilderTest& t, SceneObject& o) {
         t.world.DestroyNow(&o);
         SceneObject* created = t.Mesh("created");
         created->SetLocalPosition(Vec3(8, 0, 0));
         return created;
       }},
      {"marked as teleported",
       [](RenderFrameBuilderTest&, SceneObject& o) {
         o.SetLocalPosition(Vec3(8, 0, 0));
         o.MarkTeleported();
         return &o;
       }},
      {"re-parented without keeping its place",
       [](RenderFrameBuilderTest& t, SceneObject& o) {
         SceneObject* holder = t.world.CreateObject("holder");
         holder->SetLocalPosition(Vec3(8, 0, 0));
         o.SetParent(holder, false);
         return &o;
       }},
      {"deactivated, moved and activated again",
       [](RenderFrameBuilderTest&, SceneObject& o) {
         o.SetActive(false);
         o.SetLocalPosition(Vec3(8, 0, 0));
         o.SetActive(true);
         return &o;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!world.Roots().empty()) world.DestroyNow(world.Roots().back());
    SceneObject* o = Mesh("o");
    Build();
    world.Tick(kStep);
    SceneObject* drawn = c.act(*this, *o);
    world.Tick(kStep);
    ASSERT_EQ(Build(0.5f).meshes.size(), 1u);
    EXPECT_EQ(Vec3(frame.meshes[0].model[3]), drawn->Position()) << "not half way";
  }
  // And a plain move of the same length is drawn half way.
  while (!world.Roots().empty()) world.DestroyNow(world.Roots().back());
  SceneObject* o = Mesh("o");
  world.Tick(kStep);
  o->SetLocalPosition(Vec3(8, 0, 0));
  world.Tick(kStep);
  ExpectNear(DrawnAt(0, 0.5f), Vec3(4, 0, 0));
}

TEST_F(RenderFrameBuilderTest, CamerasAreDrawnFromTheirPoseBetweenSteps) {
  SceneObject* eye = world.CreateObject("eye");
  eye->AddComponent<Camera>();
  Build();
  world.Tick(kStep);
  eye->SetLocalPosition(Vec3(0, 0, -10));
  world.Tick(kStep);
  // The view moves the world by minus the camera's position.
  ExpectNear(Vec3(Build(0.5f).cameras.at(0).view[3]), Vec3(0, 0, 5));
  ExpectNear(Vec3(Build().cameras.at(0).view[3]), Vec3(0, 0, 10));
}

// The lists follow activation, switching, creation and destruction, in the order of a
// walk of the scene; world-space labels leave out UI texts.
TEST_F(RenderFrameBuilderTest, DrawsWhatIsLiveInSceneOrder) {
  SceneObject* a = Mesh("a");
  SceneObject* b = Mesh("b");
  SceneObject* a_child = Mesh("a_child", a);
  a->SetLocalPosition(Vec3(1, 0, 0));
  b->SetLocalPosition(Vec3(2, 0, 0));
  a_child->SetLocalPosition(Vec3(0, 1, 0));
  const auto xs = [&] {
    std::vector<Vec3> out;
    for (const MeshDraw& d : Build().meshes) out.push_back(Vec3(d.model[3]));
    return out;
  };
  EXPECT_EQ(xs(), (std::vector<Vec3>{{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
  a->SetActive(false);
  EXPECT_EQ(xs(), (std::vector<Vec3>{{2, 0, 0}}));
  a->SetActive(true);
  EXPECT_EQ(xs(), (std::vector<Vec3>{{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
  b->SetParent(a_child, false);  // now below a's child, at (1, 1, 0) + (2, 0, 0)
  EXPECT_EQ(xs(), (std::vector<Vec3>{{1, 0, 0}, {1, 1, 0}, {3, 1, 0}}));
  a_child->GetComponent<MeshRenderer>()->SetEnabled(false);
  EXPECT_EQ(xs(), (std::vector<Vec3>{{1, 0, 0}, {3, 1, 0}}));
  world.DestroyNow(a);
  EXPECT_TRUE(xs().empty());

  SceneObject* label = world.CreateObject("label");
  label->AddComponent<TextLabel>()->SetText("+10");
  SceneObject* canvas = world.CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* ui_label = world.CreateObject("ui", canvas);
  ui_label->AddComponent<TextLabel>()->SetText("LEVEL 1");
  ASSERT_EQ(Build().texts.size(), 1u);
  EXPECT_EQ(frame.texts[0].utf8, "+10");
  EXPECT_EQ(frame.ui.size(), 1u);
  label->SetParent(canvas);  // under a canvas it is UI text
  EXPECT_TRUE(Build().texts.empty());
  EXPECT_EQ(frame.ui.size(), 2u);
}

}  // namespace
}  // namespace engine
