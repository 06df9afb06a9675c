// The cached world transform: after any mix of local changes, re-parenting and activation,
// every object's world transform equals a fresh walk to the root, and its revision tells
// whether it moved. The per-type component lists: always the live components in the order
// a walk of the scene would meet them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/scene/world.h"

namespace engine {
namespace {

// The world transform as computed before the cache: a walk to the root.
Mat4 WalkToRoot(const SceneObject& o) {
  if (o.Parent() == nullptr) return o.LocalMatrix();
  return WalkToRoot(*o.Parent()) * o.LocalMatrix();
}

Vec3 WalkedPosition(const SceneObject& o) {
  if (o.Parent() == nullptr) return o.LocalPosition();
  return Vec3(WalkToRoot(*o.Parent()) * Vec4(o.LocalPosition(), 1.0f));
}

Quat WalkedRotation(const SceneObject& o) {
  if (o.Parent() == nullptr) return o.LocalRotation();
  return WalkedRotation(*o.Parent()) * o.LocalRotation();
}

Vec3 WalkedScale(const SceneObject& o) {
  if (o.Parent() == nullptr) return o.LocalScale();
  return WalkedScale(*o.Parent()) * o.LocalScale();
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A random tree of objects, changed at random: local transforms (set to new values and to
// the values they hold), re-parenting with and without keeping the placement, activation.
// After every change each object's cached transform must be the walk's, bit for bit, and
// its revision must have changed exactly for the objects whose walk gave a new matrix (or
// that were re-parented or (de)activated, which count as moves).
TEST(WorldTransformCache, MatchesAWalkToTheRootAfterEveryChange) {
  World world;
  std::mt19937 random(7);
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 24; ++i) {
    SceneObject* parent =
        objects.empty() || random() % 4 == 0 ? nullptr : objects[random() % objects.size()];
    SceneObject* o = world.CreateObject("o" + std::to_string(i), parent);
    o->SetLocalPosition(Vec3(float(i), float(i % 3), -float(i % 5)));
    objects.push_back(o);
  }
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::vector<Mat4> before(objects.size());
  std::vector<uint32_t> revisions(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    before[i] = WalkToRoot(*objects[i]);
    revisions[i] = objects[i]->WorldRevision();
  }
  for (int step = 0; step < 400; ++step) {
    SceneObject* o = objects[random() % objects.size()];
    bool jumps = false;  // re-parenting and activation change the revision in any case
    switch (random() % 7) {
      case 0:
        o->SetLocalPosition(Vec3(value(random), value(random), value(random)));
        break;
      case 1:
        o->SetLocalEulerAngles(Vec3(value(random) * 30, value(random) * 30, 0));
        break;
      case 2:
        o->SetLocalScale(Vec3(1.0f + value(random) * 0.2f));
        break;
      case 3:
        o->SetLocalPosition(o->LocalPosition());
        break;  // the same value: no move
      case 4:
        o->SetLocalRotation(glm::angleAxis(value(random), Vec3(0, 1, 0)));
        break;
      case 5: {
        SceneObject* parent = objects[random() % objects.size()];
        if (parent == o || o->IsAncestorOf(*parent)) parent = nullptr;
        jumps = parent != o->Parent();
        o->SetParent(parent, random() % 2 == 0);
        break;
      }
      case 6:
        jumps = true;
        o->SetActive(!o->ActiveSelf());
        break;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      const SceneObject& x = *objects[i];
      const Mat4 walk = WalkToRoot(x);
      ASSERT_TRUE(SameBits(x.LocalToWorld(), walk)) << "step " << step << ", " << x.Name();
      ASSERT_EQ(x.Position(), WalkedPosition(x)) << "step " << step << ", " << x.Name();
      ASSERT_TRUE(SameBits(x.Rotation(), WalkedRotation(x))) << "step " << step << ", " << x.Name();
      ASSERT_TRUE(SameBits(x.LossyScale(), WalkedScale(x))) << "step " << step << ", " << x.Name();
      const bool moved = !SameBits(walk, before[i]);
      const bool below_jump = jumps && (&x == o || o->IsAncestorOf(x));
      const uint32_t revision = x.WorldRevision();
      if (moved) {
        ASSERT_NE(revision, revisions[i]) << "step " << step << ", " << x.Name() << " moved";
      } else if (!below_jump) {
        ASSERT_EQ(revision, revisions[i]) << "step " << step << ", " << x.Name() << " is still";
      }
      before[i] = walk;
      revisions[i] = revision;
    }
  }
}

TEST(WorldTransformCache, ParentMoveInvalidatesEveryDescendantOnce) {
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* child = world.CreateObject("child", root);
  SceneObject* grandchild = world.CreateObject("grandchild", child);
  grandchild->SetLocalPosition(Vec3(0, 0, 1));
  const uint32_t still = grandchild->WorldRevision();
  EXPECT_EQ(grandchild->WorldRevision(), still) << "reading does not move it";
  root->SetLocalPosition(Vec3(5, 0, 0));
  root->SetLocalPosition(Vec3(6, 0, 0));  // two changes before a read: one new revision
  EXPECT_EQ(grandchild->Position(), Vec3(6, 0, 1));
  EXPECT_EQ(grandchild->WorldRevision(), still + 1);
  child->SetLocalScale(Vec3(2.0f));
  EXPECT_EQ(grandchild->Position(), Vec3(6, 0, 2));
  EXPECT_EQ(grandchild->LossyScale(), Vec3(2.0f));
}

// A component type that joins a list while live, as the renderer's do.
class Listed final : public Component {
  MS_COMPONENT(Listed)
  static ComponentListId List() {
    static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
    return id;
  }
  Listed() { JoinList(List()); }
};

// The live Listed components as a walk of the scene meets them (the oracle).
void Walk(const SceneObject& o, std::vector<const Component*>& out) {
  for (const Component* c : o.Components()) {
    if (c->IsLive() && c->InList(Listed::List())) out.push_back(c);
  }
  for (size_t i = 0; i < o.ChildCount(); ++i) Walk(*o.Child(i), out);
}

TEST(WorldComponentLists, HoldTheLiveComponentsInSceneOrder) {
  World world;
  std::mt19937 random(11);
  std::vector<Ref<SceneObject>> objects;
  const auto any_object = [&]() -> SceneObject* {
    for (int tries = 0; tries < 8; ++tries) {
      if (SceneObject* o = objects[random() % objects.size()].Get()) return o;
    }
    return nullptr;
  };
  objects.emplace_back(world.CreateObject("first"));
  for (int step = 0; step < 600; ++step) {
    SceneObject* o = any_object();
    switch (random() % 8) {
      case 0:
      case 1:
        objects.emplace_back(world.CreateObject("o", random() % 3 == 0 ? nullptr : o));
        break;
      case 2:
        if (o != nullptr) o->AddComponent<Listed>();
        break;
      case 3:
        if (o != nullptr) o->SetActive(!o->ActiveSelf());
        break;
      case 4:
        if (o != nullptr && !o->Components().empty()) {
          Component* c = o->Components()[random() % o->Components().size()];
          c->SetEnabled(!c->Enabled());
        }
        break;
      case 5: {
        SceneObject* parent = any_object();
        if (o != nullptr && parent != o && (parent == nullptr || !o->IsAncestorOf(*parent))) {
          o->SetParent(parent, random() % 2 == 0);
        }
        break;
      }
      case 6:
        if (o != nullptr && objects.size() > 4) world.DestroyNow(o);
        break;
      case 7:
        if (o != nullptr && !o->Components().empty()) {
          world.DestroyNow(o->Components()[random() % o->Components().size()]);
        }
        break;
    }
    if (step % 2 != 0 && step > 300) continue;  // later, two changes between reads
    std::vector<const Component*> expected;
    for (const SceneObject* root : world.Roots()) Walk(*root, expected);
    const auto listed = world.ListInSceneOrder(Listed::List());
    ASSERT_EQ(std::vector<const Component*>(listed.begin(), listed.end()), expected)
        << "step " << step;
  }
}

// References resolve inline in the current world's table: worlds taken down out of order
// never leave a dead one current, and each world's references resolve only while it is.
TEST(WorldReferences, ResolveInTheCurrentWorldWhateverTheOrderWorldsGo) {
  auto first = std::make_unique<World>();
  Ref<SceneObject> in_first(first->CreateObject("a"));
  auto second = std::make_unique<World>();
  Ref<SceneObject> in_second(second->CreateObject("b"));
#ifdef NDEBUG
  EXPECT_FALSE(in_first) << "another world is current";
#else
  EXPECT_DEATH((void)in_first.Get(), "used outside its world");
#endif
  EXPECT_TRUE(in_second);
  first.reset();  // the older one first
  EXPECT_TRUE(in_second);
  for (int i = 0; i < 1000; ++i) second->CreateObject("grow");  // the table moves
  EXPECT_EQ(in_second->Name(), "b");
  second.reset();
  EXPECT_EQ(World::CurrentOrNull(), nullptr);
#ifdef NDEBUG
  EXPECT_FALSE(in_second);
#else
  EXPECT_DEATH((void)in_second.Get(), "no world is running");
#endif
}

}  // namespace
}  // namespace engine
