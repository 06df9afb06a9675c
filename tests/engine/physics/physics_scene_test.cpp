#include "engine/physics/physics_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr float kSlowFrame = 1.0f / 3.0f;  // the longest frame the loop allows
constexpr float kFastSwimmer = 10.0f;      // units per second

ShapeSphere SphereAt(Vec3 center, float radius = 0.25f) {
  return ShapeSphere{center, radius};
}

// A gate across the track at `z`: 4 wide, 4 high, 0.2 thick.
ShapeBox GateAt(float z, float x = 0.0f) {
  return ShapeBox{Vec3(x, 0, z), Vec3(2.0f, 2.0f, 0.1f), Quat(1, 0, 0, 0)};
}

Quat AboutY(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
}

Shape MovedBy(const Shape& shape, Vec3 offset) {
  Shape moved = shape;
  std::visit(
      [offset](auto& s) {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, ShapeCapsule>) {
          s.a += offset;
          s.b += offset;
        } else {
          s.center += offset;
        }
      },
      moved);
  return moved;
}

using Entry = std::pair<uint64_t, uint64_t>;  // (userDataA, userDataB)

std::vector<Entry> Entries(std::span<const ContactEvent> events) {
  std::vector<Entry> out;
  for (const ContactEvent& e : events) out.emplace_back(e.userDataA, e.userDataB);
  return out;
}

class PhysicsSceneTest : public ::testing::Test {
 protected:
  ProxyId Volume(const Shape& shape, uint64_t userData, bool trigger = true) {
    ProxyDesc desc;
    desc.shape = shape;
    desc.trigger = trigger;
    desc.userData = userData;
    return scene.Create(desc);
  }
  ProxyId Body(const Shape& shape, uint64_t userData, bool trigger = false) {
    ProxyDesc desc;
    desc.shape = shape;
    desc.trigger = trigger;
    desc.body = true;
    desc.userData = userData;
    return scene.Create(desc);
  }
  // Moves `id` by `step` each Step, `steps` times; returns all entries seen.
  std::vector<Entry> Swim(ProxyId id, Vec3 step, int steps) {
    std::vector<Entry> seen;
    for (int i = 0; i < steps; ++i) {
      const Shape moved = MovedBy(scene.Find(id)->shape, step);
      EXPECT_TRUE(scene.SetShape(id, moved));
      for (const Entry& e : Entries(scene.Step())) seen.push_back(e);
    }
    return seen;
  }

  PhysicsScene scene;
};

TEST_F(PhysicsSceneTest, EntersOnceWhileTouching) {
  Volume(ShapeBox{Vec3(0, 0, 5), Vec3(2, 2, 2), Quat(1, 0, 0, 0)}, 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0, 0, 0)), 1);
  EXPECT_TRUE(scene.Step().empty());
  // 0.1 per step from z = 0 for 60 steps: enters at z = 2.8 (front at 3.05), stays inside.
  std::vector<Entry> seen;
  int firstEntryStep = -1;
  for (int i = 1; i <= 60; ++i) {
    scene.SetShape(swimmer, SphereAt(Vec3(0, 0, 0.1f * static_cast<float>(i))));
    const std::span<const ContactEvent> events = scene.Step();
    if (!events.empty() && firstEntryStep < 0) firstEntryStep = i;
    for (const Entry& e : Entries(events)) seen.push_back(e);
  }
  EXPECT_EQ(seen, (std::vector<Entry>{{1, 100}}));
  EXPECT_EQ(firstEntryStep, 28);
}

TEST_F(PhysicsSceneTest, EntersAgainOnlyAfterAStepApart) {
  const ProxyId hazard = Volume(SphereAt(Vec3(0), 1.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0, 0, -3)), 1);
  struct Move {
    float z;
    size_t expectedEntries;
  };
  // In; still in; out, but the sweep starts inside; apart; in again; still in; out; straight
  // through and out the other side in one step (no Step apart, so no entry); apart; in again.
  const std::vector<Move> moves{{0.0f, 1}, {0.5f, 0}, {3.0f, 0},  {4.0f, 0},  {0.2f, 1},
                                {0.4f, 0}, {5.0f, 0}, {-5.0f, 0}, {-6.0f, 0}, {-0.5f, 1}};
  for (size_t i = 0; i < moves.size(); ++i) {
    scene.SetShape(swimmer, SphereAt(Vec3(0, 0, moves[i].z)));
    EXPECT_EQ(scene.Step().size(), moves[i].expectedEntries) << "move " << i;
  }
  EXPECT_TRUE(scene.Touching(hazard, swimmer));
}

struct SwitchCase {
  std::string name;
  bool switchBody;    // otherwise the volume
  bool stepWhileOff;  // a Step runs between switching off and on
};

class SwitchedOff : public PhysicsSceneTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchedOff, TakesNoPartAndEntersAnewWhenOnAgain) {
  const SwitchCase& c = GetParam();
  const ProxyId volume = Volume(GateAt(0.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0)), 1);
  ASSERT_EQ(scene.Step().size(), 1u);
  const ProxyId switched = c.switchBody ? swimmer : volume;
  ASSERT_TRUE(scene.SetEnabled(switched, false));
  EXPECT_FALSE(scene.Touching(volume, swimmer));
  if (c.stepWhileOff) {
    EXPECT_TRUE(scene.Step().empty());
    EXPECT_TRUE(scene.Step().empty());
  }
  ASSERT_TRUE(scene.SetEnabled(switched, true));
  EXPECT_EQ(Entries(scene.Step()), (std::vector<Entry>{{1, 100}}));
  EXPECT_TRUE(scene.Step().empty());
}

INSTANTIATE_TEST_SUITE_P(Colliders, SwitchedOff,
                         ::testing::Values(SwitchCase{"VolumeOffForSteps", false, true},
                                           SwitchCase{"VolumeOffAndOnBetweenSteps", false, false},
                                           SwitchCase{"BodyOffForSteps", true, true},
                                           SwitchCase{"BodyOffAndOnBetweenSteps", true, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return info.param.name;
                         });

TEST_F(PhysicsSceneTest, DisabledVolumeIsSweptThroughWithoutEntry) {
  const ProxyId gate = Volume(GateAt(0.0f), 100);
  scene.SetEnabled(gate, false);
  const ProxyId swimmer = Body(SphereAt(Vec3(0, 0, -5)), 1);
  EXPECT_TRUE(Swim(swimmer, Vec3(0, 0, 1), 10).empty());
}

TEST_F(PhysicsSceneTest, EntriesOfOneStepComeInOrderOfFirstContactThenOfCreation) {
  // Proxies destroyed early free low slots and reshuffle internal lists; a later proxy reuses
  // a slot. Ties must follow creation all the same.
  const ProxyId early = Volume(SphereAt(Vec3(50), 1), 999);
  const ProxyId earlyBody = Body(SphereAt(Vec3(-50), 1), 998);
  const ProxyId gate = Volume(GateAt(0.0f), 100);
  const ProxyId bodyTwo = Body(SphereAt(Vec3(1, 0, -1)), 2);
  const ProxyId bodyOne = Body(SphereAt(Vec3(-1, 0, -1)), 1);
  scene.Destroy(early);
  const ProxyId diamond = Volume(SphereAt(Vec3(1, 0, 0.5f), 0.3f), 101);  // reuses a slot
  const ProxyId bodyThree = Body(SphereAt(Vec3(0, 0, -1)), 3);
  scene.Destroy(earlyBody);
  const ProxyId egg = Volume(SphereAt(Vec3(0.5f, 0, 2.2f), 0.8f), 102);  // reuses a slot
  scene.Step();
  for (const ProxyId b : {bodyThree, bodyOne, bodyTwo}) {
    scene.SetShape(b, MovedBy(scene.Find(b)->shape, Vec3(0, 0, 1.5f)));
  }
  // All three reach the gate at the same moment (in creation order); body two meets the
  // diamond behind the gate later in the step, although the diamond is older than body three.
  std::span<const ContactEvent> events = scene.Step();
  EXPECT_EQ(Entries(events), (std::vector<Entry>{{2, 100}, {1, 100}, {3, 100}, {2, 101}}));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].a, bodyTwo);
  EXPECT_EQ(events[1].a, bodyOne);
  EXPECT_EQ(events[2].b, gate);
  EXPECT_EQ(events[3].b, diamond);
  EXPECT_NEAR(events[0].fraction, 0.65f / 1.5f, 1e-4f);  // the front reaches z = -0.1
  EXPECT_EQ(events[0].fraction, events[2].fraction);
  EXPECT_GT(events[3].fraction, events[0].fraction);
  // Next step: the gate pairs persist, bodies three and two reach the egg at the same moment.
  for (const ProxyId b : {bodyThree, bodyTwo}) {
    scene.SetShape(b, MovedBy(scene.Find(b)->shape, Vec3(0, 0, 1.5f)));
  }
  events = scene.Step();
  EXPECT_EQ(Entries(events), (std::vector<Entry>{{2, 102}, {3, 102}}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].b, egg);
}

TEST_F(PhysicsSceneTest, ALongStepOrdersEntriesAsShortStepsWould) {
  // Volumes made far side first, bodies made back to front: creation order is the reverse of
  // the order of arrival along the track.
  const auto build = [this] {
    scene = PhysicsScene();
    Volume(GateAt(4.0f), 104);
    Volume(GateAt(2.0f), 102);
    Volume(SphereAt(Vec3(1.5f, 0, 3.0f), 0.3f), 103);
    const ProxyId behind = Body(SphereAt(Vec3(1.5f, 0, -0.5f)), 2);
    const ProxyId ahead = Body(SphereAt(Vec3(-1.0f, 0, 0.0f)), 1);
    return std::vector<ProxyId>{behind, ahead};
  };
  const Vec3 wholeWay(0, 0, 6.0f);
  std::vector<ProxyId> bodies = build();
  scene.Step();
  std::vector<Entry> shortSteps;
  for (int i = 0; i < 60; ++i) {
    for (const ProxyId b : bodies)
      scene.SetShape(b, MovedBy(scene.Find(b)->shape, wholeWay / 60.0f));
    for (const Entry& e : Entries(scene.Step())) shortSteps.push_back(e);
  }
  ASSERT_EQ(shortSteps, (std::vector<Entry>{{1, 102}, {2, 102}, {2, 103}, {1, 104}, {2, 104}}));
  bodies = build();
  scene.Step();
  for (const ProxyId b : bodies) scene.SetShape(b, MovedBy(scene.Find(b)->shape, wholeWay));
  EXPECT_EQ(Entries(scene.Step()), shortSteps);
}

TEST_F(PhysicsSceneTest, DeliveringEntriesCannotChangeTheStepsList) {
  const ProxyId gate = Volume(GateAt(0.0f), 100);
  const ProxyId first = Body(SphereAt(Vec3(0)), 1);
  Body(SphereAt(Vec3(1, 0, 0)), 2);
  const std::span<const ContactEvent> events = scene.Step();
  ASSERT_EQ(events.size(), 2u);
  // What a handler might do on the first entry: destroy both sides, make new proxies.
  scene.Destroy(gate);
  scene.Destroy(first);
  for (int i = 0; i < 100; ++i) Body(SphereAt(Vec3(0)), 500 + static_cast<uint64_t>(i));
  Volume(GateAt(0.0f), 200);
  EXPECT_EQ(Entries(events), (std::vector<Entry>{{1, 100}, {2, 100}}));
  EXPECT_FALSE(scene.IsValid(events[0].a));
}

struct TunnelCase {
  std::string name;
  Shape target;
  Shape swimmer;  // starts at z = -10 (centre), swims along +z
};

class NoTunnelling : public PhysicsSceneTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(NoTunnelling, FastSwimmerOnLongestFrameEntersOnce) {
  const TunnelCase& c = GetParam();
  const float stepLength = kFastSwimmer * kSlowFrame;  // 3.33, far more than the target
  // Several phases, so that some runs jump clean over the volume in one step.
  for (const float phase : {0.0f, 0.37f, 1.1f, 1.9f, 2.9f}) {
    PhysicsScene fresh;
    scene = std::move(fresh);
    Volume(c.target, 100);
    const ProxyId swimmer = Body(MovedBy(c.swimmer, Vec3(0, 0, -10.0f + phase)), 1);
    SCOPED_TRACE("phase " + std::to_string(phase));
    EXPECT_EQ(Swim(swimmer, Vec3(0, 0, stepLength), 7), (std::vector<Entry>{{1, 100}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, NoTunnelling,
    ::testing::Values(
        TunnelCase{"SwimmerThroughGate", GateAt(0.0f), SphereAt(Vec3(0.5f, 0.3f, 0))},
        TunnelCase{"TinySphereThroughGate", GateAt(0.0f), SphereAt(Vec3(-1.9f, 0, 0), 0.02f)},
        TunnelCase{"SwimmerThroughDiamond", SphereAt(Vec3(0), 0.3f), SphereAt(Vec3(0.4f, 0, 0))},
        TunnelCase{"TinySphereThroughDiamond", SphereAt(Vec3(0), 0.3f),
                   SphereAt(Vec3(0, 0.3f, 0), 0.02f)},
        TunnelCase{"CapsuleThroughGate", GateAt(0.0f),
                   ShapeCapsule{Vec3(1.5f, -0.3f, 0), Vec3(1.5f, 0.3f, 0), 0.2f}},
        TunnelCase{"CapsuleThroughTurnedGate", ShapeBox{Vec3(0), Vec3(2, 2, 0.1f), AboutY(30.0f)},
                   ShapeCapsule{Vec3(0.5f, -0.3f, 0), Vec3(0.5f, 0.3f, 0), 0.2f}}),
    [](const ::testing::TestParamInfo<TunnelCase>& info) { return info.param.name; });

TEST_F(PhysicsSceneTest, OrientedGateIsMetOnlyWhereItIs) {
  const Quat turn = AboutY(45.0f);
  Volume(ShapeBox{Vec3(0), Vec3(2.0f, 1.0f, 0.1f), turn}, 100);
  const Vec3 along = turn * Vec3(1, 0, 0);
  const Vec3 across = turn * Vec3(0, 0, 1);
  // Swims parallel to the gate, 0.5 off its middle: crosses the gate's AABB, never the gate.
  const ProxyId beside = Body(SphereAt(across * 0.5f - along * 4.0f, 0.1f), 1);
  EXPECT_TRUE(Swim(beside, along * 0.5f, 16).empty());
  const ProxyId through = Body(SphereAt(Vec3(1.0f, 0, -3.0f), 0.1f), 2);
  EXPECT_EQ(Swim(through, Vec3(0, 0, 0.5f), 12), (std::vector<Entry>{{2, 100}}));
}

TEST_F(PhysicsSceneTest, CapsuleReachesWhereItsCentreDoesNot) {
  const ProxyId barrier =
      Volume(ShapeBox{Vec3(0, 0, 0), Vec3(2, 0.5f, 0.5f), Quat(1, 0, 0, 0)}, 100);
  // Lying along x with its centre beyond the barrier's end: only its end sweeps through.
  const ProxyId capsule = Body(CapsuleFromAxis(Vec3(2.8f, 0, -3), Vec3(1, 0, 0), 0.75f, 0.2f), 1);
  const ProxyId sphere = Body(SphereAt(Vec3(2.8f, 0, -3), 0.2f), 2);
  EXPECT_EQ(Swim(capsule, Vec3(0, 0, 3.33f), 2), (std::vector<Entry>{{1, 100}}));
  Swim(sphere, Vec3(0, 0, 3.33f), 2);
  EXPECT_FALSE(scene.Touching(sphere, barrier));
  // Standing upright above the barrier and sinking: the lower end meets its top.
  const ProxyId upright = Body(CapsuleFromAxis(Vec3(0, 2.5f, 0), Vec3(0, 1, 0), 1.0f, 0.2f), 3);
  EXPECT_TRUE(Swim(upright, Vec3(0, -0.25f, 0), 3).empty());
  EXPECT_EQ(Swim(upright, Vec3(0, -0.25f, 0), 1), (std::vector<Entry>{{3, 100}}));
}

TEST_F(PhysicsSceneTest, SolidPairsCarryContactPointsAndTriggersDoNot) {
  const ProxyId egg = Volume(ShapeBox{Vec3(0, 0, 10), Vec3(1, 1, 1), Quat(1, 0, 0, 0)}, 100,
                             /*trigger=*/false);
  Volume(GateAt(5.0f), 101);
  const ProxyId swimmer = Body(SphereAt(Vec3(0.2f, 0.4f, 2.0f)), 1);
  // A fast step through the trigger gate, then one that ends inside the solid egg.
  const std::vector<Entry> gateEntry = Swim(swimmer, Vec3(0, 0, 3.33f), 1);
  EXPECT_EQ(gateEntry, (std::vector<Entry>{{1, 101}}));
  scene.SetShape(swimmer, SphereAt(Vec3(0.2f, 0.4f, 9.5f)));
  const std::span<const ContactEvent> events = scene.Step();
  ASSERT_EQ(events.size(), 1u);
  const ContactEvent& hit = events[0];
  EXPECT_FALSE(hit.trigger);
  EXPECT_EQ(hit.b, egg);
  ASSERT_EQ(hit.pointCount, 1);
  // The sweep's first touch: on the egg's front face, in line with the swimmer's path.
  EXPECT_NEAR(hit.points[0].x, 0.2f, 1e-3f);
  EXPECT_NEAR(hit.points[0].y, 0.4f, 1e-3f);
  EXPECT_NEAR(hit.points[0].z, 9.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

TEST_F(PhysicsSceneTest, TriggerEntriesHaveNoContactPoints) {
  Volume(GateAt(0.0f), 100, /*trigger=*/true);
  Volume(GateAt(0.0f, 10.0f), 101, /*trigger=*/false);
  Body(SphereAt(Vec3(0)), 1);
  Body(SphereAt(Vec3(10, 0, 0)), 2, /*trigger=*/true);
  const std::span<const ContactEvent> events = scene.Step();
  ASSERT_EQ(events.size(), 2u);
  for (const ContactEvent& e : events) {
    EXPECT_TRUE(e.trigger);
    EXPECT_EQ(e.pointCount, 0);
  }
}

TEST_F(PhysicsSceneTest, DestroyForgetsPairsAndStaleIds) {
  const ProxyId hazard = Volume(SphereAt(Vec3(0), 1.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0)), 1);
  ASSERT_EQ(scene.Step().size(), 1u);
  EXPECT_TRUE(scene.Destroy(hazard));
  EXPECT_FALSE(scene.Touching(hazard, swimmer));
  EXPECT_FALSE(scene.Destroy(hazard));
  EXPECT_FALSE(scene.SetEnabled(hazard, true));
  EXPECT_FALSE(scene.Find(hazard).has_value());
  const ProxyId again = Volume(SphereAt(Vec3(0), 1.0f), 200);
  EXPECT_EQ(again.slot, hazard.slot);
  EXPECT_NE(again, hazard);
  EXPECT_EQ(Entries(scene.Step()), (std::vector<Entry>{{1, 200}}));
  // Destroying the body side forgets too: a new body in its place enters.
  scene.Destroy(swimmer);
  Body(SphereAt(Vec3(0)), 2);
  EXPECT_EQ(Entries(scene.Step()), (std::vector<Entry>{{2, 200}}));
  EXPECT_EQ(scene.ProxyCount(), 2u);
}

TEST_F(PhysicsSceneTest, BodiesIgnoreEachOtherUnlessAsked) {
  Body(SphereAt(Vec3(0)), 1);
  Body(SphereAt(Vec3(0.1f, 0, 0)), 2);
  EXPECT_TRUE(scene.Step().empty());

  PhysicsSceneOptions options;
  options.bodyBodyPairs = true;
  scene = PhysicsScene(options);
  Body(SphereAt(Vec3(0)), 1);
  Body(SphereAt(Vec3(0.1f, 0, 0)), 2);
  Body(SphereAt(Vec3(5, 0, 0)), 3);
  EXPECT_EQ(Entries(scene.Step()), (std::vector<Entry>{{1, 2}}));
  EXPECT_TRUE(scene.Step().empty());
}

TEST_F(PhysicsSceneTest, TeleportIsNotSwept) {
  Volume(GateAt(0.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0, 0, -5)), 1);
  scene.Step();
  ASSERT_TRUE(scene.Teleport(swimmer, SphereAt(Vec3(0, 0, 5))));
  EXPECT_TRUE(scene.Step().empty());
  ASSERT_TRUE(scene.SetShape(swimmer, SphereAt(Vec3(0, 0, -5))));
  EXPECT_EQ(scene.Step().size(), 1u);
}

TEST_F(PhysicsSceneTest, MovingVolumeSweepsOverAStillSwimmer) {
  const ProxyId hazard =
      Volume(ShapeBox{Vec3(-6, 0, 0), Vec3(0.5f, 1, 0.1f), Quat(1, 0, 0, 0)}, 100);
  Body(SphereAt(Vec3(0), 0.1f), 1);
  EXPECT_TRUE(scene.Step().empty());
  // One long step carries the hazard right across the swimmer.
  scene.SetShape(hazard, ShapeBox{Vec3(6, 0, 0), Vec3(0.5f, 1, 0.1f), Quat(1, 0, 0, 0)});
  EXPECT_EQ(scene.Step().size(), 1u);
  // Then it rests far away: apart; brought back onto the swimmer by a jump: enters again.
  EXPECT_TRUE(scene.Step().empty());
  scene.Teleport(hazard, ShapeBox{Vec3(0), Vec3(0.5f, 1, 0.1f), Quat(1, 0, 0, 0)});
  EXPECT_EQ(scene.Step().size(), 1u);
}

TEST_F(PhysicsSceneTest, RefusesBadShapesAndKeepsTheOldOne) {
  EXPECT_FALSE(Volume(SphereAt(Vec3(0), -1.0f), 1));
  const ProxyId swimmer = Body(SphereAt(Vec3(1, 2, 3)), 1);
  EXPECT_FALSE(scene.SetShape(swimmer, ShapeBox{Vec3(0), Vec3(1), Quat(0, 0, 0, 0)}));
  EXPECT_FALSE(scene.Teleport(swimmer, SphereAt(Vec3(0, 0, 3.0e6f))));
  const auto view = scene.Find(swimmer);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(std::get<ShapeSphere>(view->shape).center, Vec3(1, 2, 3));
  EXPECT_FALSE(scene.SetShape(ProxyId{}, SphereAt(Vec3(0))));
  EXPECT_FALSE(scene.SetShape(ProxyId{9999, 1}, SphereAt(Vec3(0))));
  EXPECT_EQ(scene.ProxyCount(), 1u);
}

// MoveTo is SetShape with the same shape placed at the new centre; a capsule keeps the half
// axis it was last given whole, so a thousand moves far along and back leave it as it was.
TEST_F(PhysicsSceneTest, MoveToPlacesTheSameShapeAndKeepsACapsulesLength) {
  const ShapeCapsule capsule{Vec3(0.1f, 0.2f, 0.3f), Vec3(-0.4f, 0.5f, 2.0f), 0.2f};
  const Vec3 halfAxis = 0.5f * (capsule.b - capsule.a);
  const ShapeBox box{Vec3(3, 4, 5), Vec3(0.5f, 1, 2), AboutY(30.0f)};
  for (const bool body : {true, false}) {
    SCOPED_TRACE(body ? "body" : "volume");
    const ProxyId round = body ? Body(capsule, 1) : Volume(capsule, 1);
    const ProxyId sphere =
        body ? Body(SphereAt(Vec3(1, 2, 3), 0.3f), 2) : Volume(SphereAt(Vec3(1, 2, 3), 0.3f), 2);
    const ProxyId boxed = body ? Body(box, 3) : Volume(box, 3);
    Vec3 center(0.0f);
    for (int i = 0; i < 1000; ++i) {
      center = Vec3(0.37f * static_cast<float>(i), -1.3f, 97.1f * static_cast<float>(i % 17));
      ASSERT_TRUE(scene.MoveTo(round, center));
      ASSERT_TRUE(scene.MoveTo(sphere, center));
      ASSERT_TRUE(scene.MoveTo(boxed, center));
      if (i % 100 == 0) scene.Step();
    }
    const auto got = std::get<ShapeCapsule>(scene.Find(round)->shape);
    EXPECT_EQ(got.a, center - halfAxis);
    EXPECT_EQ(got.b, center + halfAxis);
    EXPECT_EQ(got.radius, capsule.radius);
    const auto gotSphere = std::get<ShapeSphere>(scene.Find(sphere)->shape);
    EXPECT_EQ(gotSphere.center, center);
    EXPECT_EQ(gotSphere.radius, 0.3f);
    const auto gotBox = std::get<ShapeBox>(scene.Find(boxed)->shape);
    EXPECT_EQ(gotBox.center, center);
    EXPECT_EQ(gotBox.halfExtents, box.halfExtents);
    EXPECT_EQ(gotBox.rotation, box.rotation);
    // A capsule given whole again takes that one's half axis.
    const ShapeCapsule longer{Vec3(0), Vec3(0, 3, 0), 0.1f};
    ASSERT_TRUE(scene.SetShape(round, longer));
    ASSERT_TRUE(scene.MoveTo(round, Vec3(5, 5, 5)));
    EXPECT_EQ(std::get<ShapeCapsule>(scene.Find(round)->shape).a, Vec3(5, 3.5f, 5));
    EXPECT_EQ(std::get<ShapeCapsule>(scene.Find(round)->shape).b, Vec3(5, 6.5f, 5));
  }
}

// A move is swept like any SetShape: a swimmer moved through a gate by its centre enters it.
TEST_F(PhysicsSceneTest, AMoveByTheCentreIsSwept) {
  Volume(GateAt(5.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0, 0, 0)), 1);
  EXPECT_TRUE(scene.Step().empty());
  ASSERT_TRUE(scene.MoveTo(swimmer, Vec3(0, 0, 10)));
  EXPECT_EQ(Entries(scene.Step()), (std::vector<Entry>{{1, 100}}));
}

TEST_F(PhysicsSceneTest, MoveToRefusesStaleIdsAndPlacesOutOfRange) {
  const ProxyId swimmer = Body(ShapeCapsule{Vec3(0, 0, 0), Vec3(0, 1, 0), 0.2f}, 1);
  const ProxyId volume = Volume(SphereAt(Vec3(1, 2, 3)), 2);
  for (const ProxyId id : {swimmer, volume}) {
    const Shape before = scene.Find(id)->shape;
    EXPECT_FALSE(scene.MoveTo(id, Vec3(0, 0, 3.0e6f)));
    EXPECT_FALSE(scene.MoveTo(id, Vec3(0, NAN, 0)));
    EXPECT_EQ(ShapeCenter(scene.Find(id)->shape), ShapeCenter(before));
  }
  // Within range at the centre, but an end would not be.
  EXPECT_FALSE(scene.MoveTo(swimmer, Vec3(0, kMaxShapeCoordinate, 0)));
  EXPECT_FALSE(scene.MoveTo(ProxyId{}, Vec3(0)));
  EXPECT_FALSE(scene.MoveTo(ProxyId{9999, 1}, Vec3(0)));
  ASSERT_TRUE(scene.Destroy(volume));
  EXPECT_FALSE(scene.MoveTo(volume, Vec3(0)));
}

TEST_F(PhysicsSceneTest, SwitchingASwimmerToAVolumeEndsItsPairs) {
  Volume(GateAt(0.0f), 100);
  const ProxyId swimmer = Body(SphereAt(Vec3(0)), 1);
  ASSERT_EQ(scene.Step().size(), 1u);
  scene.SetBody(swimmer, false);
  EXPECT_TRUE(scene.Step().empty());
  scene.SetBody(swimmer, true);
  EXPECT_EQ(scene.Step().size(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(PhysicsSceneShapes, AProxyGivesBackTheShapeItWasGiven) {
  PhysicsScene scene;
  const std::vector<Shape> shapes{
      ShapeSphere{Vec3(1.5f, -2, 300.25f), 0.3f},
      ShapeCapsule{Vec3(0.1f, 0.2f, 0.3f), Vec3(-0.4f, 0.5f, 2.0f), 0.2f},
      ShapeBox{Vec3(3, 4, 5), Vec3(0.5f, 1, 2), Quat(0.9f, 0.1f, -0.3f, 0.2f)}};  // not unit
  for (const Shape& shape : shapes) {
    ProxyDesc desc;
    desc.shape = ShapeSphere{};
    const ProxyId id = scene.Create(desc);
    ASSERT_TRUE(scene.SetShape(id, shape));
    const Shape back = scene.Find(id)->shape;
    ASSERT_EQ(back.index(), shape.index());
    std::visit(
        [&back](const auto& given) {
          using T = std::decay_t<decltype(given)>;
          const T& got = std::get<T>(back);
          if constexpr (std::is_same_v<T, ShapeSphere>) {
            EXPECT_EQ(got.center, given.center);
            EXPECT_EQ(got.radius, given.radius);
          } else if constexpr (std::is_same_v<T, ShapeCapsule>) {
            EXPECT_EQ(got.a, given.a);
            EXPECT_EQ(got.b, given.b);
            EXPECT_EQ(got.radius, given.radius);
          } else {
            EXPECT_EQ(got.center, given.center);
            EXPECT_EQ(got.halfExtents, given.halfExtents);
            EXPECT_EQ(got.rotation, given.rotation);
          }
        },
        shape);
  }
}

}  // namespace
}  // namespace engine
