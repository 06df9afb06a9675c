// A scene built up front (a crowd of swimmers and the volumes of a track) steps without
// allocating whatever its frames bring: the whole crowd touching at once, members dying and
// others taking their slots, volumes going, members switched off and on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics_scene.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

constexpr int kMembers = 251;
constexpr float kLaneWidth = 0.5f;

struct Crowd {
  PhysicsScene scene;
  std::vector<ProxyId> members;
  std::vector<ProxyId> volumes;
  float z = 0.0f;  // where the crowd's front row swims

  Crowd() {
    for (int i = 0; i < kMembers; ++i) members.push_back(MakeMember(i));
    // A wide gate, a wall that the first lane grazes, three pickups in the crowd's way.
    volumes.push_back(scene.Create(
        {ShapeBox{Vec3(0, 0, 8), Vec3(80, 2, 0.2f), Quat(1, 0, 0, 0)}, true, true, false, 1000}));
    volumes.push_back(
        scene.Create({ShapeBox{Vec3(-2.6f, 0, 0), Vec3(0.2f, 2, 200), Quat(1, 0, 0, 0)}, false,
                      true, false, 1001}));
    for (int i = 0; i < 3; ++i) {
      volumes.push_back(scene.Create({ShapeSphere{Vec3(static_cast<float>(i) * 2.0f, 0, 12), 0.6f},
                                      true, true, false, static_cast<uint64_t>(1002 + i)}));
    }
  }

  Vec3 PlaceOf(int i) const {
    return Vec3(static_cast<float>(i % 16) * kLaneWidth - 2.5f, 0.0f,
                z - static_cast<float>(i / 16) * 0.1f);
  }
  ProxyId MakeMember(int i) {
    const Vec3 at = PlaceOf(i);
    return scene.Create({ShapeCapsule{at - Vec3(0, 0, 0.2f), at + Vec3(0, 0, 0.2f), 0.15f}, false,
                         true, true, static_cast<uint64_t>(i)});
  }
  // One frame: every member swims on by `dz`, then the step.
  size_t Swim(float dz) {
    z += dz;
    for (size_t i = 0; i < members.size(); ++i) {
      scene.MoveTo(members[i], PlaceOf(static_cast<int>(i)));
    }
    return scene.Step().size();
  }
};

struct FrameCase {
  std::string name;
  std::function<void(Crowd&)> frame;  // what happens before the crowd swims on
};

TEST(PhysicsSceneAllocation, FramesOfABuiltSceneAllocateNothing) {
  const std::vector<FrameCase> cases = {
      {"the crowd swims on", [](Crowd&) {}},
      {"members die and as many join in their slots",
       [](Crowd& c) {
         for (int i = 0; i < 40; ++i) c.scene.Destroy(c.members[static_cast<size_t>(i) * 6]);
         for (int i = 0; i < 40; ++i) {
           const int at = i * 6;
           c.members[static_cast<size_t>(at)] = c.MakeMember(at);
         }
       }},
      {"every member is switched off, then on again",
       [](Crowd& c) {
         for (const ProxyId id : c.members) c.scene.SetEnabled(id, false);
         c.scene.Step();
         for (const ProxyId id : c.members) c.scene.SetEnabled(id, true);
       }},
      {"the volumes go",
       [](Crowd& c) {
         for (const ProxyId id : c.volumes) c.scene.Destroy(id);
       }},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Crowd crowd;
    crowd.Swim(0.0f);  // the first Step: a scene's lists reach their working size
    size_t entries = 0;
    // From in front of the gate, through it and the pickups (the whole crowd enters the gate
    // in one Step), and beyond.
    const size_t allocations = test_support::AllocationsDuring([&] {
      for (int f = 0; f < 30; ++f) {
        if (f == 16) c.frame(crowd);  // the crowd halfway through the gate
        entries += crowd.Swim(0.5f);
      }
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(entries, 0u) << "the crowd never met the volumes";
  }
}

}  // namespace
}  // namespace engine
