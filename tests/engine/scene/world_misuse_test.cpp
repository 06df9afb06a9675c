// Misuse of the world fails at its cause and names what it was about: a reference read or
// dereferenced where it names nothing, and a component list changed under a loop over it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/scene/world.h"
#include "tests/support/misuse.h"

namespace engine {
namespace {

class Plain final : public Component {
  MS_COMPONENT(Plain)
};

// A component type that joins a list while live, as the renderer's do.
class Shown final : public Component {
  MS_COMPONENT(Shown)
  static ComponentListId List() {
    static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
    return id;
  }
  Shown() { JoinList(List()); }
};

class Watcher final : public Component {
  MS_COMPONENT(Watcher)
  Ref<SceneObject> watched;
  std::string* seen = nullptr;

 protected:
  void OnDestroy() override {
    if (SceneObject* o = watched.Get()) *seen = o->Name();
  }
};

// Dereferencing a reference that names nothing now: each way it can come about, and what the
// message must say (the object's name wherever it is still known).
struct DerefCase {
  std::string name;
  std::function<void()> misuse;
  std::string says;
};
void PrintTo(const DerefCase& c, std::ostream* os) {
  *os << c.name;
}

class DereferencingNothing : public ::testing::TestWithParam<DerefCase> {};

TEST_P(DereferencingNothing, FailsNamingTheObjectAndTheMisuse) {
  EXPECT_MISUSE(GetParam().misuse(), GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DereferencingNothing,
    ::testing::Values(DerefCase{"EmptyReference",
                                [] {
                                  World world;
                                  Ref<SceneObject> empty;
                                  (void)empty->Name();
                                },
                                "the reference is empty"},
                      DerefCase{"DestroyedObject",
                                [] {
                                  World world;
                                  Ref<SceneObject> ref(world.CreateObject("Enemy"));
                                  world.DestroyNow(ref.Get());
                                  (void)ref->Name();
                                },
                                "\"Enemy\" was destroyed"},
                      DerefCase{"DestroyedComponent",
                                [] {
                                  World world;
                                  SceneObject* o = world.CreateObject("Gate");
                                  Ref<Plain> ref(o->AddComponent<Plain>());
                                  world.DestroyNow(o);
                                  (void)ref->Owner();
                                },
                                "Plain on \"Gate\" was destroyed"},
                      DerefCase{"DestroyedAtTheEndOfTheFrame",
                                [] {
                                  World world;
                                  Ref<SceneObject> ref(world.CreateObject("Diamond"));
                                  world.Destroy(ref.Get());
                                  world.Tick(World::kDefaultStepLength);
                                  (void)ref->Name();
                                },
                                "\"Diamond\" was destroyed"},
                      DerefCase{"SlotReusedSinceItDied",
                                [] {
                                  World world;
                                  Ref<SceneObject> ref(world.CreateObject("First"));
                                  world.DestroyNow(ref.Get());
                                  world.DestroyNow(
                                      world.CreateObject("Second"));  // same slot, dies too
                                  (void)ref->Name();
                                },
                                "an object destroyed earlier was destroyed"},
                      DerefCase{"OlderWorldStillRunning",
                                [] {
                                  World first;
                                  Ref<SceneObject> ref(first.CreateObject("Old"));
                                  World second;
                                  (void)ref->Name();
                                },
                                "\"Old\" used outside its world"},
                      DerefCase{"WorldTakenDown",
                                [] {
                                  Ref<SceneObject> ref;
                                  {
                                    World gone;
                                    ref = gone.CreateObject("Lost");
                                  }
                                  World now;
                                  (void)ref->Name();
                                },
                                "now taken down"}),
    [](const ::testing::TestParamInfo<DerefCase>& info) { return info.param.name; });

// Reading (not dereferencing) a reference outside its world: a debug build stops; a
// release build reads it as null, as before, and says so once per world.
TEST(WorldMisuse, AReferenceReadOutsideItsWorldIsCalledOut) {
#ifdef NDEBUG
  ScopedLogCapture log;
  Ref<SceneObject> stale;
  {
    World first;
    stale = first.CreateObject("Swimmer");
    World second;
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.Get(), nullptr);
  }
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("a reference to \"Swimmer\" used outside its world"),
            std::string::npos)
      << log.Lines()[0];
#else
  EXPECT_DEATH(
      {
        World first;
        Ref<SceneObject> stale(first.CreateObject("Swimmer"));
        World second;
        (void)stale.Get();
      },
      "a reference to \"Swimmer\" used outside its world");
#endif
}

// A world taken down while a newer one runs is current for its own teardown: its objects'
// callbacks still reach what their references name, and the newer world is current after.
TEST(WorldMisuse, AnOlderWorldTakenDownResolvesItsOwnReferences) {
  std::string seen;
  auto first = std::make_unique<World>();
  SceneObject* watched = first->CreateObject("watched");  // the roots go last first
  auto* watcher = first->CreateObject("holder")->AddComponent<Watcher>();
  watcher->watched = watched;
  watcher->seen = &seen;
  World second;
  Ref<SceneObject> in_second(second.CreateObject("b"));
  first.reset();
  EXPECT_EQ(seen, "watched");
  EXPECT_EQ(World::CurrentOrNull(), &second);
  EXPECT_EQ(in_second->Name(), "b");
}

// The changes that would pull a component list from under a loop over it.
struct ListCase {
  std::string name;
  std::function<void(World&, SceneObject& shown)> change;
  std::string says;
};
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ChangingAListUnderItsLoop : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChangingAListUnderItsLoop, FailsNamingTheComponent) {
  const ListCase& c = GetParam();
  EXPECT_MISUSE(
      {
        World world;
        SceneObject* shown = world.CreateObject("Shown");
        shown->AddComponent<Shown>();
        for (Component* listed : world.ListInSceneOrder(Shown::List())) {
          (void)listed;
          c.change(world, *shown);
        }
      },
      c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangingAListUnderItsLoop,
    ::testing::Values(ListCase{"AddingAnObjectThatJoins",
                               [](World& world, SceneObject&) {
                                 world.CreateObject("Added")->AddComponent<Shown>();
                               },
                               "Shown on \"Added\" joins the component list"},
                      ListCase{"DestroyingAMember",
                               [](World& world, SceneObject& shown) { world.DestroyNow(&shown); },
                               "Shown on \"Shown\" leaves the component list"},
                      ListCase{"DeactivatingAMember",
                               [](World&, SceneObject& shown) { shown.SetActive(false); },
                               "Shown on \"Shown\" leaves the component list"},
                      ListCase{"ReparentingThenAskingAgain",
                               [](World& world, SceneObject& shown) {
                                 SceneObject* parent = world.CreateObject("Parent");
                                 shown.SetParent(parent);
                                 (void)world.ListInSceneOrder(Shown::List());
                               },
                               "would be sorted again"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// What a loop may do: change what is not in the list, and anything once the loop is over.
TEST(WorldMisuse, ChangesOutsideTheListOrAfterTheLoopAreFine) {
  World world;
  world.CreateObject("Shown")->AddComponent<Shown>();
  for (Component* listed : world.ListInSceneOrder(Shown::List())) {
    world.CreateObject("Plain")->AddComponent<Plain>();  // joins no list
    listed->Owner().SetLocalPosition(Vec3(1.0f));
  }
  world.CreateObject("Later")->AddComponent<Shown>();
  EXPECT_EQ(world.ListInSceneOrder(Shown::List()).size(), 2u);
}

}  // namespace
}  // namespace engine
