// The engine's contract: frame order, lifecycle timing, destruction, references,
// routines and re-parenting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/case_name.h"
#include "tests/support/misuse.h"
#include "tests/support/one_step.h"

namespace engine {
namespace {

// Records every lifecycle moment into a shared journal.
class Probe : public Component {
  MS_COMPONENT(Probe)
  std::vector<std::string>* journal = nullptr;
  // Prefix of each journal entry, so entries from several probes can be told apart. Tests that
  // never set it expect "p.start" and the like.
  std::string tag = "p";
  // Runs inside OnUpdate, after "update" is noted. A test can therefore destroy, create or throw
  // in the middle of the update phase.
  std::function<void()> on_update;

  // Without a journal the moment is dropped silently, so whatever runs before the pointer is set
  // leaves no entry.
  void Note(const std::string& what) {
    if (journal != nullptr) journal->push_back(tag + "." + what);
  }

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override {
    Note("update");
    if (on_update) on_update();
  }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

// On an active object, AddComponent runs creation and enabling before it returns, while the
// journal pointer is still null. A probe made here therefore first shows up with its "start"
// entry.
Probe* AddProbe(SceneObject* o, std::vector<std::string>& journal, std::string tag) {
  auto* p = o->AddComponent<Probe>();
  p->journal = &journal;
  p->tag = std::move(tag);
  return p;
}

TEST(WorldFrameOrder, RoutineStepsRunBetweenUpdateAndLateUpdate) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* o = world.CreateObject("o");
  Probe* p = o->AddComponent<Probe>();  // journal attached after creation: frame only
  p->journal = &journal;
  int steps = 0;
  // The closure counts its own steps: steps++ yields 0 in the starting call and 1 in the first
  // frame, which gives "routine0" and "routine1".
  p->StartRoutine([&] {
    journal.push_back("routine" + std::to_string(steps++));
    return RoutineStep::NextFrame();
  });
  // The first step ran inside the starting call.
  ASSERT_EQ(journal, (std::vector<std::string>{"routine0"}));
  // Drops "routine0" so that the comparison below covers exactly one frame.
  journal.clear();
  test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.start", "p.update", "routine1", "p.late"}));
}

TEST(WorldLifecycle, CreationAndEnableRunInsideAddStartBeforeFirstUpdate) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* o = world.CreateObject("o");
  AddProbe(o, journal, "a");  // no journal during its own creation: attach before
  journal.clear();
  // This probe gets no journal and so adds nothing to the expected list. It is here to show that a
  // component is live as soon as AddComponent returns, with no frame needed.
  auto* b = o->AddComponent<Probe>();
  EXPECT_TRUE(b->IsLive());
  test_support::TickOneStep(world, 0.1f);
  test_support::TickOneStep(world, 0.1f);
  // "a.start" appears once over two frames, ahead of the first update; the second frame adds only
  // update and late update.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

TEST(WorldLifecycle, ObjectCreatedMidFrameStartsNextFrame) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* spawner = world.CreateObject("spawner");
  Probe* s = AddProbe(spawner, journal, "s");
  bool spawned = false;
  s->on_update = [&] {
    // Without this guard the second frame would spawn another child and its update would no longer
    // match the expected journal.
    if (spawned) return;
    spawned = true;
    AddProbe(world.CreateObject("child"), journal, "c");
  };
  test_support::TickOneStep(world, 0.1f);
  // The new component's creation ran inside the update, but its first frame waits.
  EXPECT_EQ(journal, (std::vector<std::string>{"s.start", "s.update", "s.late"}));
  journal.clear();
  test_support::TickOneStep(world, 0.1f);
  // The child's start comes before even the spawner's update: pending starts run first, then the
  // updates of all objects, then the late updates.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"c.start", "s.update", "c.update", "s.late", "c.late"}));
}

TEST(WorldDestruction, DeferredDestroyKeepsObjectUntilEndOfFrame) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* victim = world.CreateObject("victim");
  AddProbe(victim, journal, "v");
  SceneObject* killer = world.CreateObject("killer");
  Probe* k = AddProbe(killer, journal, "k");
  Ref<SceneObject> victim_ref(victim);
  bool found_after_destroy = false;
  k->on_update = [&] {
    // Destruction is requested during the killer's update. The lookups that follow in the same
    // callback must still find both the object and its component.
    world.Destroy(victim_ref.Get());
    found_after_destroy =
        world.FindObjectByName("victim") != nullptr && victim_ref->GetComponent<Probe>() != nullptr;
  };
  test_support::TickOneStep(world, 0.1f);
  EXPECT_TRUE(found_after_destroy);
  EXPECT_FALSE(victim_ref);
  EXPECT_EQ(world.FindObjectByName("victim"), nullptr);
  // The victim still ran its late update in that frame, then was destroyed.
  const std::vector<std::string> tail(journal.end() - 3, journal.end());
  // Only the last three entries are compared. The victim was created first, so its own late update
  // stands just before "k.late", and its disable and destroy follow once the late updates are
  // over.
  EXPECT_EQ(tail, (std::vector<std::string>{"k.late", "v.disable", "v.destroy"}));
}

TEST(WorldDestruction, DestroyNowTakesObjectOutAtOnceButCallbackMayReturn) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* o = world.CreateObject("self");
  Probe* p = AddProbe(o, journal, "p");
  Ref<Probe> ref(p);
  // The running closure is stored in the probe it destroys, so both the probe's fields and the
  // closure's captures depend on that memory lasting until the callback returns.
  p->on_update = [&] {
    world.DestroyNow(&p->Owner());
    // Memory is still there while the callback runs: reading our own fields is safe.
    p->Note("after");
  };
  test_support::TickOneStep(world, 0.1f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.FindObjectByName("self"), nullptr);
  // Searches for the entry instead of comparing the whole journal, so its place among the teardown
  // entries is left open.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "p.after"), journal.end());
  EXPECT_EQ(world.LiveObjectCount(), 0u);
}

TEST(WorldReferences, EmptyAfterDestructionAndThrowOnUse) {
  World world;
  SceneObject* o = world.CreateObject("o");
  Ref<SceneObject> ref(o);
  world.DestroyNow(o);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  // The message names the object although it is already gone, so a failed use can be traced to
  // what was destroyed.
  EXPECT_MISUSE((void)ref->Name(), "\"o\" was destroyed");
  // A new object in the reused slot does not revive the old reference.
  SceneObject* other = world.CreateObject("other");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<SceneObject>(other));
}

TEST(WorldReferences, AReferenceFromAnotherWorldResolvesToNothing) {
  // Declared outside the inner block so that it outlives the world it points into.
  Ref<SceneObject> stale;
  {
    World first;
    stale = first.CreateObject("o");
    EXPECT_TRUE(stale);
  }
  World second;
  second.CreateObject("o");
#ifdef NDEBUG
  EXPECT_FALSE(stale);  // and said once in the log (see world_misuse_test.cpp)
#else
  EXPECT_DEATH((void)stale.Get(), "used outside its world");
#endif
}

// Switching a component off leaves its routines running; deactivating its object ends them for
// good, and activating it again does not bring them back.
TEST(WorldRoutines, EndOnDeactivationButNotOnSwitchOff) {
  World world;
  SceneObject* o = world.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  int steps = 0;
  RoutineHandle h = p->StartRoutine([&] {
    ++steps;
    return RoutineStep::NextFrame();
  });
  p->SetEnabled(false);
  test_support::TickOneStep(world, 0.1f);
  // One step ran inside StartRoutine and one in the frame, although the component was switched off
  // by then.
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(world.IsRoutineRunning(h));
  o->SetActive(false);
  EXPECT_FALSE(world.IsRoutineRunning(h));
  o->SetActive(true);
  test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(steps, 2);
}

TEST(WorldRoutines, WaitResumesWhenTheFrameTimesAddUp) {
  World world;
  auto* p = world.CreateObject("o")->AddComponent<Probe>();
  std::vector<uint64_t> frames;
  int stage = 0;
  p->StartRoutine([&] {
    frames.push_back(world.FrameCount());
    // The first call returns the wait and the second ends the routine, so exactly two frame
    // numbers are recorded.
    return stage++ == 0 ? RoutineStep::Wait(0.5f) : RoutineStep::Finish();
  });
  // Runs ten frames past the expected resume, so a routine that stepped again after finishing
  // would show up as a third entry.
  for (int i = 0; i < 40; ++i) test_support::TickOneStep(world, 1.0f / 60.0f);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], 0u);
  EXPECT_EQ(frames[1], 30u);  // 30 frames of 1/60 s
}

TEST(WorldRoutines, StoppedByHandleAndByDestroyingTheComponent) {
  World world;
  SceneObject* o = world.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  int steps = 0;
  auto step = [&] {
    ++steps;
    return RoutineStep::NextFrame();
  };
  RoutineHandle a = p->StartRoutine(step);
  RoutineHandle b = p->StartRoutine(step);
  p->StopRoutine(a);
  test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(steps, 3);  // two first steps, then b once
  // Destroys only the component; its object stays, and routine b ends with the component that
  // started it.
  world.DestroyNow(p);
  EXPECT_FALSE(world.IsRoutineRunning(b));
  test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(steps, 3);
}

TEST(WorldRoutines, StepInTheOrderTheyStartedWhateverSlotsWereFreed) {
  // A routine started after others ended takes a freed slot; it still steps after every
  // routine started before it, so two worlds with different pasts step alike.
  World world;
  auto* p = world.CreateObject("o")->AddComponent<Probe>();
  std::string order;
  auto named = [&](char name) {
    // The name is captured by value because the parameter is gone by the time the routine steps.
    return [&order, name] {
      order.push_back(name);
      return RoutineStep::NextFrame();
    };
  };
  const RoutineHandle a = p->StartRoutine(named('a'));
  const RoutineHandle b = p->StartRoutine(named('b'));
  p->StartRoutine(named('c'));
  p->StopRoutine(a);
  p->StopRoutine(b);
  p->StartRoutine(named('d'));  // into b's slot, then a's
  p->StartRoutine(named('e'));
  // Each StartRoutine call already ran a first step and wrote its letter, so the string is emptied
  // before the frames are measured.
  order.clear();
  test_support::TickOneStep(world, 0.1f);
  test_support::TickOneStep(world, 0.1f);
  // Two frames of c, d, e. Stepping by slot would give "edcedc", since e sits in a's slot and d in
  // b's.
  EXPECT_EQ(order, "cdecde");
}

TEST(WorldEnable, SwitchingAndDeactivationCallEnableAndDisable) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* child = world.CreateObject("child", parent);
  Probe* p = AddProbe(child, journal, "c");
  journal.clear();
  test_support::TickOneStep(world, 0.1f);
  journal.clear();
  p->SetEnabled(false);
  test_support::TickOneStep(world, 0.1f);  // no update, no late update
  p->SetEnabled(true);
  // Reaches the child's component through the hierarchy: it is disabled although the child's own
  // active flag stays true.
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  test_support::TickOneStep(world, 0.1f);
  parent->SetActive(true);
  // The two frames run while the component was off add no entries, and enabling it again does not
  // repeat "c.start".
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable", "c.enable", "c.disable", "c.enable"}));
}

TEST(WorldEnable, InactiveObjectDefersCreationUntilActivated) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  SceneObject* o = world.CreateObject("o");
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  // Creation has not run yet, so unlike in AddProbe the journal is attached early enough to record
  // "create" and "enable".
  p->journal = &journal;
  test_support::TickOneStep(world, 0.1f);
  EXPECT_TRUE(journal.empty());
  o->SetActive(true);
  test_support::TickOneStep(world, 0.1f);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"p.create", "p.enable", "p.start", "p.update", "p.late"}));
}

TEST(WorldFailures, AFailingStepIsLoggedAndTheFrameGoesOn) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  World world;
  Probe* bad = AddProbe(world.CreateObject("bad"), journal, "bad");
  // Created after the failing probe, so its update would be missing if the exception ended the
  // update phase.
  AddProbe(world.CreateObject("good"), journal, "good");
  bad->on_update = [] { throw std::runtime_error("boom"); };
  test_support::TickOneStep(world, 0.1f);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "good.update"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "good.late"), journal.end());
}

// Placement of the new parent, as local values; the angles are in degrees.
struct TransformCase {
  Vec3 parent_position;
  Vec3 parent_euler;
  Vec3 parent_scale;
};

class Reparenting : public ::testing::TestWithParam<TransformCase> {};

TEST_P(Reparenting, KeepsTheWorldPlacement) {
  World world;
  const TransformCase c = GetParam();
  SceneObject* parent = world.CreateObject("parent");
  parent->SetLocalPosition(c.parent_position);
  parent->SetLocalEulerAngles(c.parent_euler);
  parent->SetLocalScale(c.parent_scale);
  SceneObject* o = world.CreateObject("o");
  o->SetLocalPosition(Vec3(1, 2, 3));
  o->SetLocalEulerAngles(Vec3(0, 30, 0));
  // Measured while the object is still a root, so its world position is its local one, (1, 2, 3).
  const Vec3 before = o->Position();
  const Vec3 forward_before = o->Forward();
  // With true, the local values are recomputed under the new parent so that the world placement
  // stays. The tolerances below allow for the rounding this brings.
  o->SetParent(parent, true);
  EXPECT_EQ(o->Parent(), parent);
  EXPECT_NEAR(glm::distance(o->Position(), before), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(o->Forward(), forward_before), 0.0f, 1e-4f);
  o->SetParent(nullptr, true);
  EXPECT_NEAR(glm::distance(o->Position(), before), 0.0f, 1e-4f);
}

// The scales are uniform. Under a turned parent with unequal scales, a turned child could need a
// shear, which position, rotation and scale cannot express.
INSTANTIATE_TEST_SUITE_P(Placements, Reparenting,
                         ::testing::Values(TransformCase{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                           TransformCase{{5, -2, 10}, {0, 90, 0}, {1, 1, 1}},
                                           TransformCase{{1, 1, 1}, {30, 45, 10}, {2, 2, 2}}),
                         [](const auto& info) {
                           return test_support::IndexedCaseName(
                               info, info.index == 0 ? "identity" : "moved turned scaled");
                         });

TEST(SceneObjectTransform, LookAtTurnsForwardToTheTarget) {
  World world;
  SceneObject* o = world.CreateObject("o");
  o->SetPosition(Vec3(0, 0, 0));
  // The offset (10, 0, 10) normalizes to (0.7071, 0, 0.7071), halfway between the x and z axes,
  // hence a yaw of 45 degrees.
  o->LookAt(Vec3(10, 0, 10));
  const Vec3 f = o->Forward();
  EXPECT_NEAR(f.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(f.z, 0.7071f, 1e-3f);
  EXPECT_NEAR(o->EulerAngles().y, 45.0f, 1e-3f);
}

TEST(SceneObjectHierarchy, ChildrenByIndexNameAndPath) {
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* a = world.CreateObject("a", root);
  SceneObject* b = world.CreateObject("b", root);
  SceneObject* c = world.CreateObject("c", b);
  EXPECT_EQ(root->Child(0), a);
  EXPECT_EQ(root->Child(1), b);
  EXPECT_EQ(root->FindChild("b"), b);
  EXPECT_EQ(root->FindPath("b/c"), c);
  // An empty path names the starting object itself.
  EXPECT_EQ(root->FindPath(""), root);
  // Each part is looked up only among the children of the one before: c exists, but under b and
  // not under a.
  EXPECT_EQ(root->FindPath("a/c"), nullptr);
  // The inverse of FindPath: the starting object's own name is left out.
  EXPECT_EQ(c->PathFrom(root), "b/c");
  // A parent cannot become a child of its own descendant.
  root->SetParent(c);
  // The request changes nothing. Accepting it would close the loop root, b, c, root, and a walk up
  // the parents would never end.
  EXPECT_EQ(root->Parent(), nullptr);
}

}  // namespace
}  // namespace engine
