/*
 * Checks a component that is a singleton per world: the first request creates it, a component
 * added by hand takes the role if it is free, and a second one is destroyed during its own
 * creation. Each Holder test builds a World first, since the instance lives in it. The last test
 * covers the plain Singleton, which needs no world.
 */
#include "core/mono_singleton.h"

#include <gtest/gtest.h>

#include "core/singleton.h"
#include "engine/scene/world.h"

namespace {

class Holder final : public MonoSingleton<Holder> {
  MS_COMPONENT(Holder)
  int creations_seen = 0;
  // Static, so the count can still be read after the duplicate that raised it is destroyed.
  static inline int creation_work_runs = 0;

 protected:
  void OnCreate() override {
    // This call may destroy the component itself, so the work after it touches static state only.
    MonoSingleton<Holder>::OnCreate();
    // The deriving type's own work runs even on a duplicate just destroyed.
    ++creation_work_runs;
  }
};

TEST(MonoSingleton, FirstRequestCreatesANamedObjectAndLaterRequestsReuseIt) {
  engine::World world;
  Holder& first = Holder::Instance();
  EXPECT_EQ(first.Owner().Name(), "Holder");
  EXPECT_TRUE(first.Owner().KeptAcrossScenes());
  EXPECT_EQ(&Holder::Instance(), &first);
}

TEST(MonoSingleton, ADuplicateIsDestroyedAtOnceAndItsObjectStays) {
  engine::World world;
  Holder& first = Holder::Instance();
  Holder::creation_work_runs = 0;
  engine::SceneObject* other = world.CreateObject("Elsewhere");
  Holder* second = other->AddComponent<Holder>();
  engine::Ref<Holder> second_ref(second);
  EXPECT_EQ(Holder::creation_work_runs, 1);
  EXPECT_FALSE(second_ref);
  EXPECT_TRUE(other->IsAlive());
  EXPECT_EQ(other->GetComponent<Holder>(), nullptr);
  EXPECT_EQ(&Holder::Instance(), &first);
  world.Tick(0.1f);  // the duplicate's memory goes at the end of the frame, safely
}

TEST(MonoSingleton, APlacedInstanceRenamesItsObject) {
  engine::World world;
  engine::SceneObject* placed = world.CreateObject("Placed");
  Holder* h = placed->AddComponent<Holder>();
  EXPECT_EQ(placed->Name(), "Holder");
  EXPECT_EQ(&Holder::Instance(), h);
}

TEST(MonoSingleton, DestroyedInstanceIsReplacedOnTheNextRequest) {
  engine::World world;
  // Held as a Ref because it is tested after the destruction, when a plain reference would dangle.
  engine::Ref<Holder> first(&Holder::Instance());
  world.DestroyNow(&first->Owner());
  Holder& again = Holder::Instance();
  EXPECT_FALSE(first);
  EXPECT_TRUE(again.IsAlive());
}

struct Plain {
  int value = 7;
};

TEST(Singleton, ReturnsOneInstance) {
  EXPECT_EQ(&Singleton<Plain>::Instance(), &Singleton<Plain>::Instance());
  EXPECT_EQ(Singleton<Plain>::Instance().value, 7);
}

}  // namespace
