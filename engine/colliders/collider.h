#pragma once
#include <cmath>
#include <vector>

#include "engine/math/vec.h"
#include "engine/physics/shapes.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Body;

// A collider's authored volume in its object's local space: every field any kind reads, so
// that one compare tells whether the volume changed (fields a kind does not use stay 0).
struct LocalVolume {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  int32_t direction = 0;
  friend bool operator==(const LocalVolume&, const LocalVolume&) = default;
};

// A volume on its scene object: a trigger (reports entries, blocks nothing) or solid.
// Switching the component off takes it out of the physics; on again, a body inside it
// enters anew. Shapes are in the object's local space (scaled with the object).
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};

  // The body this collider moves with (on the same object), if any.
  Body* AttachedBody() const;
  // The collider's volume in world space, given its object's world matrix and the
  // rotation and (positive) scale taken from it.
  virtual Shape WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const = 0;
  // What WorldShape reads of the collider itself. (By kind, not a virtual call: the physics
  // reads it for every collider every step.)
  LocalVolume Volume() const;
  // False when WorldShape ignores the rotation (a sphere), which then need not be found.
  bool UsesRotation() const { return kind_ != Kind::Sphere; }

  void VisitFields(FieldVisitor& v) override;

 protected:
  enum class Kind : uint8_t { Box, Sphere, Capsule };
  explicit Collider(Kind kind) : kind_(kind) {}
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  Kind kind_;
  uint32_t proxy_slot_ = 0;
  uint32_t proxy_generation_ = 0;
  // Position in the physics system's list of colliders, for removal without a search.
  uint32_t registry_index_ = 0;
  // The object's world revision and the volume when the proxy was last placed; a volume
  // that did not move or change is not updated.
  uint32_t last_revision_ = 0;
  LocalVolume last_volume_;
  bool last_trigger_ = false;
  // The world matrix's basis (rotation and scale) at the last whole shape the physics took;
  // NaN, matching nothing, when it refused it or there was none.
  glm::mat3 last_basis_{NAN};
  // Newly enabled: the next step places the proxy where the collider stands, unswept
  // (a template is built at the origin and moved into place within the same frame).
  bool place_unswept_ = true;
};

class BoxCollider final : public Collider {
  MS_COMPONENT(BoxCollider)
  BoxCollider() : Collider(Kind::Box) {}
  Shape WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const override;
  Vec3 size{1.0f};
  void VisitFields(FieldVisitor& v) override;
};

class SphereCollider final : public Collider {
  MS_COMPONENT(SphereCollider)
  SphereCollider() : Collider(Kind::Sphere) {}
  Shape WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const override;
  float radius = 0.5f;
  void VisitFields(FieldVisitor& v) override;
};

// Its axis is the object's local y (direction 1), x (0) or z (2).
class CapsuleCollider final : public Collider {
  MS_COMPONENT(CapsuleCollider)
  CapsuleCollider() : Collider(Kind::Capsule) {}
  Shape WorldShape(const Mat4& world, Quat rotation, Vec3 scale) const override;
  float radius = 0.5f;
  float height = 2.0f;
  int32_t direction = 1;
  void VisitFields(FieldVisitor& v) override;
};

inline LocalVolume Collider::Volume() const {
  switch (kind_) {
    case Kind::Sphere:
      return LocalVolume{center, Vec3(0.0f), static_cast<const SphereCollider*>(this)->radius, 0.0f,
                         0};
    case Kind::Box:
      return LocalVolume{center, static_cast<const BoxCollider*>(this)->size, 0.0f, 0.0f, 0};
    case Kind::Capsule: {
      const auto* capsule = static_cast<const CapsuleCollider*>(this);
      return LocalVolume{center, Vec3(0.0f), capsule->radius, capsule->height, capsule->direction};
    }
  }
  return LocalVolume{};
}

// Makes its object a moving physics body: its colliders raise trigger and collision
// entries with the other colliders they reach. Kinematic: it moves where the game puts
// it, and the motion of each frame is swept so that thin volumes are not passed through.
class Body final : public Component {
  MS_COMPONENT(Body)
  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A solid contact between a body's collider and another solid collider.
struct Collision {
  Ref<Body> body;          // the other object's body, if it has one
  Ref<Collider> collider;  // the other collider
  std::vector<Vec3> contacts;
  Vec3 normal{0.0f};
};

}  // namespace engine
