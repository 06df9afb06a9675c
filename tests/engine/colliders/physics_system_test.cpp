// Colliders in the scene: entries delivered at the start of the frame to every component
// of both objects, once per overlap, swept so that fast bodies do not pass thin volumes.
#include "engine/colliders/physics_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/colliders/collider.h"
#include "engine/scene/world.h"
#include "tests/support/case_name.h"

namespace engine {
namespace {

class EntryLog final : public Component {
  MS_COMPONENT(EntryLog)
  std::vector<std::string>* journal = nullptr;
  void OnTriggerEntry(Collider& other) override {
    journal->push_back(Owner().Name() + "<" + other.Owner().Name());
  }
  void OnCollisionEntry(const Collision& c) override {
    journal->push_back(Owner().Name() + "#" + c.collider->Owner().Name() + ":" +
                       std::to_string(c.contacts.size()));
  }
};

// Destroys whatever enters it.
class Killer final : public Component {
  MS_COMPONENT(Killer)
  void OnTriggerEntry(Collider& other) override { GetWorld().DestroyNow(&other.Owner()); }
};

class PhysicsSystemTest : public ::testing::Test {
 protected:
  SceneObject* Volume(const std::string& name, Vec3 at, Vec3 size, bool trigger = true) {
    SceneObject* o = world.CreateObject(name);
    o->SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    o->AddComponent<EntryLog>()->journal = &journal;
    return o;
  }
  SceneObject* Swimmer(const std::string& name, Vec3 at, float radius = 0.25f) {
    SceneObject* o = world.CreateObject(name);
    o->SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = radius;
    o->AddComponent<Body>();
    o->AddComponent<EntryLog>()->journal = &journal;
    return o;
  }
  std::vector<std::string> journal;
  World world;
};

TEST_F(PhysicsSystemTest, ATriggerIsEnteredOnceUntilTheBodyLeavesIt) {
  Volume("gate", Vec3(0, 0, 5), Vec3(4, 2, 1));
  SceneObject* s = Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  EXPECT_TRUE(journal.empty());
  for (float z : {5.0f, 5.2f, 5.4f}) {
    s->SetPosition(Vec3(0, 0, z));
    world.Tick(0.1f);
  }
  // Both objects hear of it, the body's side first.
  EXPECT_EQ(journal, (std::vector<std::string>{"s<gate", "gate<s"}));
  journal.clear();
  s->SetPosition(Vec3(0, 0, 20));
  world.Tick(0.1f);  // the sweep out still touches the gate
  world.Tick(0.1f);  // standing clear: the pair has separated
  EXPECT_TRUE(journal.empty());
  s->SetPosition(Vec3(0, 0, 5));  // back in: a new entry
  world.Tick(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s<gate", "gate<s"}));
}

TEST_F(PhysicsSystemTest, ASwitchedOffColliderTakesNoPartAndEntersAgainWhenOn) {
  SceneObject* gate = Volume("gate", Vec3(0, 0, 0), Vec3(4, 2, 4));
  Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  ASSERT_EQ(journal.size(), 2u);
  journal.clear();
  auto* box = gate->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  world.Tick(0.1f);
  EXPECT_TRUE(journal.empty());
  box->SetEnabled(true);
  world.Tick(0.1f);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PhysicsSystemTest, EntriesReachSwitchedOffComponents) {
  SceneObject* gate = Volume("gate", Vec3(0, 0, 0), Vec3(4, 2, 4));
  gate->GetComponent<EntryLog>()->SetEnabled(false);
  Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s<gate", "gate<s"}));
}

TEST_F(PhysicsSystemTest, ADeactivatedObjectTakesNoPart) {
  SceneObject* gate = Volume("gate", Vec3(0, 0, 0), Vec3(4, 2, 4));
  gate->SetActive(false);
  Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsSystemTest, SeveralEntriesInOneFrameComeInAStableOrder) {
  Volume("gate", Vec3(0, 0, 0), Vec3(10, 2, 1));
  std::vector<SceneObject*> swimmers;
  for (int i = 0; i < 4; ++i)
    swimmers.push_back(Swimmer("s" + std::to_string(i), Vec3(i - 2.0f, 0, -3)));
  world.Tick(0.1f);
  for (SceneObject* s : swimmers) s->SetPosition(s->Position() + Vec3(0, 0, 3));
  world.Tick(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s0<gate", "gate<s0", "s1<gate", "gate<s1",
                                               "s2<gate", "gate<s2", "s3<gate", "gate<s3"}));
}

struct SweepCase {
  float speed;
  float dt;
  float thickness;
};

class SceneNoTunnelling : public PhysicsSystemTest,
                          public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SceneNoTunnelling, AFastBodyEntersAThinVolume) {
  const SweepCase c = GetParam();
  Volume("wall", Vec3(0, 0, 10.05f), Vec3(4, 2, c.thickness));
  SceneObject* s = Swimmer("s", Vec3(0, 0, 0), 0.1f);
  world.Tick(c.dt);
  // The frame loop clamps long frames to 1/3 s; the swimmer moves by what the frame took.
  for (int i = 0; i < 200 && s->Position().z < 20.0f; ++i) {
    s->SetPosition(s->Position() + Vec3(0, 0, c.speed * std::min(c.dt, World::kMaxFrameTime)));
    world.Tick(c.dt);
  }
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "s<wall"), 1);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, SceneNoTunnelling,
                         ::testing::Values(SweepCase{10, 1.0f / 3.0f, 0.2f},
                                           SweepCase{10, 0.5f, 0.2f},
                                           SweepCase{10, 1.0f / 120.0f, 0.2f},
                                           SweepCase{3, 1.0f / 3.0f, 0.05f}),
                         [](const auto& info) {
                           return test_support::IndexedCaseName(
                               info, "speed " + ::testing::PrintToString(info.param.speed) +
                                         " step " + ::testing::PrintToString(info.param.dt));
                         });

TEST_F(PhysicsSystemTest, SolidContactCarriesContactPointsToBothSides) {
  Volume("egg", Vec3(0, 0, 5), Vec3(2, 2, 2), false);
  SceneObject* s = Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  s->SetPosition(Vec3(0, 0, 4.5f));
  world.Tick(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s#egg:1", "egg#s:1"}));
}

TEST_F(PhysicsSystemTest, ACallbackDestroyingTheOtherSideIsSafe) {
  SceneObject* gate = Volume("gate", Vec3(0, 0, 0), Vec3(4, 2, 4));
  Swimmer("s", Vec3(0, 0, 0));
  gate->AddComponent<Killer>();
  world.Tick(0.1f);
  EXPECT_EQ(world.FindObjectByName("s"), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(PhysicsSystemTest, AVolumeMovedIntoPlaceBeforeItsFirstStepIsNotSweptFromWhereItWasMade) {
  Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  // Built at z = -5 and placed at z = 5 in the same frame, as a runway places its cells.
  SceneObject* gate = Volume("gate", Vec3(0, 0, -5), Vec3(4, 2, 0.5f));
  gate->SetPosition(Vec3(0, 0, 5));
  world.Tick(0.1f);
  world.Tick(0.1f);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// How a handler takes the body that entered it out of play.
enum class Removal {
  kDestroyNow,
  kDestroyAtEndOfFrame,
  kParentDestroyed,
  kDeactivated,
  kColliderOff
};

struct RemovalCase {
  std::string name;
  Removal removal;
};

// Takes whatever enters it out of play, in the way the case says.
class Remover final : public Component {
  MS_COMPONENT(Remover)
  Removal removal = Removal::kDestroyNow;
  void OnTriggerEntry(Collider& other) override {
    SceneObject& o = other.Owner();
    switch (removal) {
      case Removal::kDestroyNow:
        GetWorld().DestroyNow(&o);
        break;
      case Removal::kDestroyAtEndOfFrame:
        GetWorld().Destroy(&o);
        break;
      case Removal::kParentDestroyed:
        GetWorld().Destroy(o.Parent());
        break;
      case Removal::kDeactivated:
        o.SetActive(false);
        break;
      case Removal::kColliderOff:
        other.SetEnabled(false);
        break;
    }
  }
};

class RemovedInAStep : public PhysicsSystemTest,
                       public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedInAStep, GetsNoFurtherEntriesOfThatStep) {
  // Two hazards one behind the other, made far one first; one long step carries two
  // swimmers through both. The near hazard takes the first swimmer out; the second swimmer,
  // beside it, is left alone and enters both.
  Volume("far", Vec3(0, 0, 4), Vec3(4, 2, 0.2f));
  SceneObject* near = Volume("near", Vec3(-1, 0, 2), Vec3(1, 2, 0.2f));
  near->AddComponent<Remover>()->removal = GetParam().removal;
  SceneObject* holder = world.CreateObject("holder");
  SceneObject* doomed = Swimmer("doomed", Vec3(-1, 0, 0));
  doomed->SetParent(holder);
  SceneObject* spared = Swimmer("spared", Vec3(1, 0, 0));
  world.Tick(0.1f);
  doomed->SetPosition(Vec3(-1, 0, 6));
  spared->SetPosition(Vec3(1, 0, 6));
  world.Tick(0.1f);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"doomed<near", "near<doomed", "spared<far", "far<spared"}));
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovedInAStep,
    ::testing::Values(RemovalCase{"DestroyedNow", Removal::kDestroyNow},
                      RemovalCase{"DestroyedAtEndOfFrame", Removal::kDestroyAtEndOfFrame},
                      RemovalCase{"ParentDestroyedAtEndOfFrame", Removal::kParentDestroyed},
                      RemovalCase{"Deactivated", Removal::kDeactivated},
                      RemovalCase{"ColliderSwitchedOff", Removal::kColliderOff}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

// Side-by-side gates that change a shared count once each, the first member through
// deciding: "+10" on the right, "÷2" on the left.
struct Count {
  int value = 2;
};

class CountGate final : public Component {
  MS_COMPONENT(CountGate)
  Count* count = nullptr;
  bool divides = false;
  bool usedUp = false;
  void OnTriggerEntry(Collider& /*other*/) override {
    if (usedUp) return;
    usedUp = true;
    count->value = divides ? std::max(1, count->value / 2) : count->value + 10;
  }
};

class SideBySideGates : public PhysicsSystemTest, public ::testing::WithParamInterface<int> {};

TEST_P(SideBySideGates, ALongStepGivesWhatShortStepsGive) {
  const int steps = GetParam();
  Count count;
  for (const bool divides : {false, true}) {  // "+10" made first
    SceneObject* gate =
        Volume(divides ? "div2" : "add10", Vec3(divides ? -2.0f : 2.0f, 0, 5), Vec3(4, 2, 0.2f));
    auto* rule = gate->AddComponent<CountGate>();
    rule->count = &count;
    rule->divides = divides;
  }
  // The swarm straddles the two gates; the member on the "÷2" side, made last, is ahead.
  SceneObject* right = Swimmer("right", Vec3(1.5f, 0, 0));
  SceneObject* left = Swimmer("left", Vec3(-1.5f, 0, 0.5f));
  world.Tick(0.1f);
  const Vec3 wholeWay(0, 0, 8);
  for (int i = 1; i <= steps; ++i) {
    const Vec3 along = wholeWay * (static_cast<float>(i) / static_cast<float>(steps));
    right->SetPosition(Vec3(1.5f, 0, 0) + along);
    left->SetPosition(Vec3(-1.5f, 0, 0.5f) + along);
    world.Tick(0.1f);
  }
  EXPECT_EQ(count.value, 11);  // ÷2 first (2 → 1), then +10
}

INSTANTIATE_TEST_SUITE_P(StepCounts, SideBySideGates, ::testing::Values(1, 2, 40),
                         [](const auto& info) { return std::to_string(info.param) + "Steps"; });

struct ResizeCase {
  std::string name;
  void (*resize)(SceneObject& trigger);
};

class ResizedOverARestingBody : public PhysicsSystemTest,
                                public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizedOverARestingBody, EntersWithoutTheObjectMoving) {
  // A trigger beside a swimmer that never moves; only the trigger's own volume changes.
  SceneObject* trigger = world.CreateObject("trigger");
  trigger->SetPosition(Vec3(0, 0, 2));
  auto* box = trigger->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(1, 1, 1);
  auto* sphere = trigger->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 0.2f;
  auto* capsule = trigger->AddComponent<CapsuleCollider>();
  capsule->isTrigger = true;
  capsule->radius = 0.2f;
  capsule->height = 0.5f;
  capsule->direction = 0;
  trigger->AddComponent<EntryLog>()->journal = &journal;
  Swimmer("s", Vec3(0, 0, 0));
  world.Tick(0.1f);
  world.Tick(0.1f);
  ASSERT_TRUE(journal.empty());
  GetParam().resize(*trigger);
  world.Tick(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s<trigger", "trigger<s"}));
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ResizedOverARestingBody,
    ::testing::Values(
        ResizeCase{"BoxGrown",
                   [](SceneObject& t) { t.GetComponent<BoxCollider>()->size = Vec3(1, 1, 4); }},
        ResizeCase{"BoxCentreMoved",
                   [](SceneObject& t) { t.GetComponent<BoxCollider>()->center = Vec3(0, 0, -2); }},
        ResizeCase{"SphereGrown",
                   [](SceneObject& t) { t.GetComponent<SphereCollider>()->radius = 2.0f; }},
        ResizeCase{"CapsuleTurned",
                   [](SceneObject& t) {
                     auto* c = t.GetComponent<CapsuleCollider>();
                     c->height = 4.0f;
                     c->direction = 2;
                   }}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A sphere whose object only moves is placed by its centre; the proxy must hold exactly the
// shape the whole world shape gives, under a turned and scaled parent, also after the scale
// or the radius changes between moves.
TEST(PhysicsSystemSync, ASphereMovedByItsCentreHoldsExactlyItsWorldShape) {
  World world;
  SceneObject* swarm = world.CreateObject("swarm");
  swarm->SetLocalRotation(glm::angleAxis(0.7f, glm::normalize(Vec3(1, 2, 3))));
  swarm->SetLocalScale(Vec3(1.3f, 0.7f, 2.1f));
  SceneObject* member = world.CreateObject("member");
  member->SetParent(swarm, false);
  auto* sphere = member->AddComponent<SphereCollider>();
  sphere->radius = 0.25f;
  sphere->center = Vec3(0.1f, -0.3f, 0.05f);
  member->AddComponent<Body>();
  PhysicsSystem& physics = PhysicsSystem::Of(world);
  for (int frame = 0; frame < 60; ++frame) {
    member->SetLocalPosition(Vec3(0.37f * static_cast<float>(frame), 0.1f, 1.0f / (frame + 1.0f)));
    if (frame == 20) swarm->SetLocalScale(Vec3(1.3f, 0.7f, 2.4f));
    if (frame == 40) sphere->radius = 0.3f;
    world.Tick(1.0f / 60.0f);
    const Mat4& placement = member->LocalToWorld();
    const Vec3 scale(glm::length(Vec3(placement[0])), glm::length(Vec3(placement[1])),
                     glm::length(Vec3(placement[2])));
    const Shape expected = sphere->WorldShape(placement, Quat(1, 0, 0, 0), scale);
    // The world's only proxy: the first slot, in its first generation.
    const auto got = physics.Scene().Find(ProxyId{1, 1});
    ASSERT_TRUE(got.has_value());
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(std::get<ShapeSphere>(got->shape).center, std::get<ShapeSphere>(expected).center);
    EXPECT_EQ(std::get<ShapeSphere>(got->shape).radius, std::get<ShapeSphere>(expected).radius);
  }
}

}  // namespace
}  // namespace engine
