#include "engine/colliders/physics_system.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

uint64_t Pack(Handle h) { return (static_cast<uint64_t>(h.slot) << 32) | h.generation; }

Collider* Unpack(World& world, uint64_t data) {
  const Handle h{static_cast<uint32_t>(data >> 32), static_cast<uint32_t>(data & 0xffffffffu)};
  return dynamic_cast<Collider*>(world.Resolve(h));
}

float MaxAbs(Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {}

Shape PhysicsSystem::WorldShape(const Collider& collider) const {
  const SceneObject& object = collider.Owner();
  const Mat4 m = object.LocalToWorld();
  const Vec3 scale = object.LossyScale();
  const Vec3 center = Vec3(m * Vec4(collider.center, 1.0f));
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    return ShapeBox{center, glm::abs(box->size * scale) * 0.5f, object.Rotation()};
  }
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    return ShapeSphere{center, std::abs(sphere->radius) * MaxAbs(scale)};
  }
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    const int axis = std::clamp(capsule->direction, 0, 2);
    Vec3 local_axis(0.0f);
    local_axis[axis] = 1.0f;
    Vec3 other_scale = glm::abs(scale);
    const float axis_scale = other_scale[axis];
    other_scale[axis] = 0.0f;
    const float radius = std::abs(capsule->radius) * MaxAbs(other_scale);
    const float half = std::max(0.0f, capsule->height * 0.5f * axis_scale - radius);
    return CapsuleFromAxis(center, object.Rotation() * local_axis, half, radius);
  }
  return ShapeSphere{center, 0.0f};
}

void PhysicsSystem::Enable(Collider& collider) {
  ProxyId id{collider.proxy_slot_, collider.proxy_generation_};
  const Shape shape = WorldShape(collider);
  if (!scene_.IsValid(id)) {
    ProxyDesc desc;
    desc.shape = IsUsableShape(shape) ? shape : Shape(ShapeSphere{ShapeCenter(shape), 0.0f});
    desc.trigger = collider.isTrigger;
    desc.body = collider.AttachedBody() != nullptr;
    desc.userData = Pack(collider.GetHandle());
    id = scene_.Create(desc);
    collider.proxy_slot_ = id.slot;
    collider.proxy_generation_ = id.generation;
    colliders_.push_back(&collider);
  } else {
    scene_.SetEnabled(id, true);
  }
  // Whether new or back on after a pause, it appears where it stands at the next step,
  // without a sweep from wherever it was made or switched off.
  collider.place_unswept_ = true;
}

void PhysicsSystem::Disable(Collider& collider) {
  scene_.SetEnabled(ProxyId{collider.proxy_slot_, collider.proxy_generation_}, false);
}

void PhysicsSystem::Remove(Collider& collider) {
  scene_.Destroy(ProxyId{collider.proxy_slot_, collider.proxy_generation_});
  collider.proxy_slot_ = 0;
  collider.proxy_generation_ = 0;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
}

void PhysicsSystem::RefreshBodies(SceneObject& object) {
  for (Component* c : object.Components()) {
    if (auto* collider = dynamic_cast<Collider*>(c)) {
      scene_.SetBody(ProxyId{collider->proxy_slot_, collider->proxy_generation_},
                     collider->AttachedBody() != nullptr);
    }
  }
}

void PhysicsSystem::BeforeFrame(float /*dt*/) {
  for (Collider* collider : colliders_) {
    if (!collider->IsLive()) continue;
    const ProxyId id{collider->proxy_slot_, collider->proxy_generation_};
    const Mat4 placement = collider->Owner().LocalToWorld();
    if (!collider->place_unswept_ && placement == collider->last_placement_ &&
        collider->isTrigger == collider->last_trigger_) {
      continue;  // a volume that did not move costs nothing
    }
    collider->last_placement_ = placement;
    collider->last_trigger_ = collider->isTrigger;
    scene_.SetTrigger(id, collider->isTrigger);
    const Shape shape = WorldShape(*collider);
    if (!IsUsableShape(shape)) continue;
    if (collider->place_unswept_) {
      scene_.Teleport(id, shape);
      collider->place_unswept_ = false;
    } else {
      scene_.SetShape(id, shape);
    }
  }
  const std::span<const ContactEvent> events = scene_.Step();
  for (const ContactEvent& event : events) Deliver(event);
}

void PhysicsSystem::Deliver(const ContactEvent& event) {
  // Resolve both sides before any callback runs: a callback may destroy either.
  Ref<Collider> a(Unpack(world_, event.userDataA));
  Ref<Collider> b(Unpack(world_, event.userDataB));
  if (!a || !b) return;
  auto notify = [&](Collider& self, Collider& other, bool self_is_a) {
    if (!self.IsAlive() || !other.IsAlive()) return;
    const std::vector<Component*> components = self.Owner().Components();
    Collision collision;
    if (!event.trigger) {
      collision.collider = &other;
      collision.body = other.AttachedBody();
      collision.contacts.assign(event.points.begin(), event.points.begin() + event.pointCount);
      collision.normal = self_is_a ? event.normal : -event.normal;
    }
    for (Component* c : components) {
      if (!c->IsAlive() || !other.IsAlive()) continue;
      try {
        if (event.trigger) {
          c->OnTriggerEntry(other);
        } else {
          c->OnCollisionEntry(collision);
        }
      } catch (const std::exception& e) {
        world_.ReportFailure(c, event.trigger ? "on trigger entry" : "on collision entry", e.what());
      } catch (...) {
        world_.ReportFailure(c, event.trigger ? "on trigger entry" : "on collision entry",
                             "unknown failure");
      }
    }
  };
  notify(*a, *b, true);
  if (a && b) notify(*b, *a, false);
}

}  // namespace engine
