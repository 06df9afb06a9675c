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

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {}

Shape PhysicsSystem::WorldShape(const Collider& collider, const Mat4& world) {
  // Scale and rotation from the matrix itself (transforms carry no shear).
  const Vec3 scale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2])));
  glm::mat3 basis(world);
  for (int i = 0; i < 3; ++i) {
    if (scale[i] > 0.0f) basis[i] /= scale[i];
  }
  return collider.WorldShape(world, glm::quat_cast(basis), scale);
}

void PhysicsSystem::Enable(Collider& collider) {
  ProxyId id{collider.proxy_slot_, collider.proxy_generation_};
  const Shape shape = WorldShape(collider, collider.Owner().LocalToWorld());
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
    if (collider->isTrigger != collider->last_trigger_) {
      collider->last_trigger_ = collider->isTrigger;
      scene_.SetTrigger(id, collider->isTrigger);
    }
    const Shape shape = WorldShape(*collider, placement);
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
