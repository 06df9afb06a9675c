#pragma once
#include <vector>

#include "engine/colliders/collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/scene/world.h"

namespace engine {

// Connects the colliders of the scene to the physics core. At the start of every frame
// it moves each proxy to where its collider stands now (the core sweeps the motion since
// the previous frame), computes the frame's entries, and then delivers them, in the core's
// order (first contact along the step first), to every component of both objects
// (switched-off components included). Nothing that a component does while entries are
// delivered adds entries to this frame; but a collider that a handler has taken out of play
// (destroyed now or at the end of the frame, its object or an ancestor deactivated, the
// collider switched off) receives no further entries of the frame, and neither does its
// partner in them.
//
// A steady frame allocates nothing here: the lists that delivering needs are kept.
class PhysicsSystem final : public WorldSystem {
 public:
  explicit PhysicsSystem(World& world);
  static PhysicsSystem& Of(World& world) { return world.System<PhysicsSystem>(); }

  SystemOrder Order() const override { return SystemOrder::Physics; }
  void BeforeFrame(float dt) override;

  // Called by the colliders' lifecycle steps.
  void Enable(Collider& collider);
  void Disable(Collider& collider);
  void Remove(Collider& collider);
  // A body was added, switched or removed on this object: its colliders change side.
  void RefreshBodies(SceneObject& object);

  // The scene the colliders are synced into, for tests that check what it holds.
  PhysicsScene& Scene() { return scene_; }
  size_t ColliderCount() const { return colliders_.size(); }

 private:
  // The collider's world volume from its object's world matrix (computed once).
  static Shape WorldShape(const Collider& collider, const Mat4& world);
  // Moves the collider's proxy if its object moved or its volume changed since last time.
  void Update(Collider& collider);
  void Deliver(const ContactEvent& event);
  void Notify(const ContactEvent& event, Collider& self, Collider& other, bool selfIsA);

  World& world_;
  PhysicsScene scene_;
  std::vector<Collider*> colliders_;  // registered colliders; removed in their OnDestroy
  // Reused while delivering: the components of the object being told, and the collision.
  std::vector<Component*> recipients_;
  Collision collision_;
};

}  // namespace engine
