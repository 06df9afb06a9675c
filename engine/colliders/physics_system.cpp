#include "engine/colliders/physics_system.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

uint64_t Pack(Handle h) {
  return (static_cast<uint64_t>(h.slot) << 32) | h.generation;
}

Collider* Unpack(World& world, uint64_t data) {
  const Handle h{static_cast<uint32_t>(data >> 32), static_cast<uint32_t>(data & 0xffffffffu)};
  return dynamic_cast<Collider*>(world.Resolve(h));
}

// Whether the collider still takes part in this frame's entries: it exists, is switched on
// on an active object, and neither its object nor an ancestor is waiting to be destroyed at
// the end of the frame (a killed swarm member is).
bool InPlay(const Collider& collider) {
  if (!collider.IsAlive() || !collider.IsLive()) return false;
  for (const SceneObject* o = &collider.Owner(); o != nullptr; o = o->Parent()) {
    if (o->DestroyQueued()) return false;
  }
  return true;
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {}

Shape PhysicsSystem::WorldShape(const Collider& collider, const Mat4& world) {
  // Scale and rotation from the matrix itself (transforms carry no shear).
  const Vec3 scale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])),
                   glm::length(Vec3(world[2])));
  if (!collider.UsesRotation()) return collider.WorldShape(world, Quat(1, 0, 0, 0), scale);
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
    collider.registry_index_ = static_cast<uint32_t>(colliders_.size());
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
  // Swap-remove: the list's order does not matter (the core orders the entries).
  const uint32_t index = collider.registry_index_;
  if (index >= colliders_.size() || colliders_[index] != &collider) return;  // never enabled
  colliders_[index] = colliders_.back();
  colliders_[index]->registry_index_ = index;
  colliders_.pop_back();
}

void PhysicsSystem::RefreshBodies(SceneObject& object) {
  for (Component* c : object.Components()) {
    if (auto* collider = dynamic_cast<Collider*>(c)) {
      scene_.SetBody(ProxyId{collider->proxy_slot_, collider->proxy_generation_},
                     collider->AttachedBody() != nullptr);
    }
  }
}

void PhysicsSystem::Update(Collider& collider) {
  const ProxyId id{collider.proxy_slot_, collider.proxy_generation_};
  // The revision changes whenever the object's world transform is computed anew after a
  // change, so an unchanged one means an unmoved object.
  const SceneObject& owner = collider.Owner();
  const uint32_t revision = owner.WorldRevision();
  const LocalVolume volume = collider.Volume();
  const bool sameVolume = volume == collider.last_volume_;
  if (!collider.place_unswept_ && revision == collider.last_revision_ && sameVolume &&
      collider.isTrigger == collider.last_trigger_) {
    return;  // a volume that did not move or change costs a few compares
  }
  const Mat4& placement = owner.LocalToWorld();
  collider.last_revision_ = revision;
  // Only when it changed (rarely): a wide copy of the volume just returned through memory
  // would wait for the stores that wrote it.
  if (!sameVolume) collider.last_volume_ = volume;
  if (collider.isTrigger != collider.last_trigger_) {
    collider.last_trigger_ = collider.isTrigger;
    scene_.SetTrigger(id, collider.isTrigger);
  }
  const glm::mat3 basis(placement);
  // A sphere whose object only moved (same volume, rotation and scale): the core moves it
  // by its centre, exactly the shape WorldShape would give. (Not a box or capsule, whose
  // shape MoveTo keeps by other arithmetic.)
  if (!collider.UsesRotation() && !collider.place_unswept_ && sameVolume &&
      basis == collider.last_basis_) {
    scene_.MoveTo(id, Vec3(placement * Vec4(volume.center, 1.0f)));
    return;
  }
  // The core refuses a shape it cannot use and keeps the last good one.
  const Shape shape = WorldShape(collider, placement);
  bool taken = false;
  if (collider.place_unswept_) {
    taken = scene_.Teleport(id, shape);
    if (taken) collider.place_unswept_ = false;
  } else {
    taken = scene_.SetShape(id, shape);
  }
  collider.last_basis_ = taken ? basis : glm::mat3(NAN);
}

void PhysicsSystem::BeforeFrame(float /*dt*/) {
  const size_t count = colliders_.size();
  for (size_t i = 0; i < count; ++i) {
    // The colliders and their objects lie all over the heap: ask for the collider eight
    // places ahead and, once it has come, for its object four places ahead. Hints only.
    if (i + 8 < count) __builtin_prefetch(colliders_[i + 8]);
    if (i + 4 < count) colliders_[i + 4]->Owner().PrefetchTransform();
    Collider* collider = colliders_[i];
    if (collider->IsLive()) Update(*collider);
  }
  const std::span<const ContactEvent> events = scene_.Step();
  for (const ContactEvent& event : events) Deliver(event);
}

void PhysicsSystem::Deliver(const ContactEvent& event) {
  // Resolve both sides before any callback runs: a callback may destroy either.
  Collider* a = Unpack(world_, event.userDataA);
  Collider* b = Unpack(world_, event.userDataB);
  if (a == nullptr || b == nullptr) return;
  // A destroyed collider's memory lives until the end of the frame, so the pointers stay
  // safe to test; InPlay is false for both once either is destroyed.
  Notify(event, *a, *b, true);
  Notify(event, *b, *a, false);
}

void PhysicsSystem::Notify(const ContactEvent& event, Collider& self, Collider& other,
                           bool selfIsA) {
  if (!InPlay(self) || !InPlay(other)) return;
  // A copy of the list (into a kept buffer): a handler may add or destroy components.
  const std::vector<Component*>& components = self.Owner().Components();
  recipients_.assign(components.begin(), components.end());
  if (!event.trigger) {
    collision_.collider = &other;
    collision_.body = other.AttachedBody();
    collision_.contacts.assign(event.points.begin(), event.points.begin() + event.pointCount);
    collision_.normal = selfIsA ? event.normal : -event.normal;
  }
  for (size_t i = 0; i < recipients_.size(); ++i) {
    Component* c = recipients_[i];
    // An earlier handler may have taken either collider out of play.
    if (!c->IsAlive() || !InPlay(self) || !InPlay(other)) continue;
    try {
      if (event.trigger) {
        c->OnTriggerEntry(other);
      } else {
        c->OnCollisionEntry(collision_);
      }
    } catch (const std::exception& e) {
      world_.ReportFailure(c, event.trigger ? "on trigger entry" : "on collision entry", e.what());
    } catch (...) {
      world_.ReportFailure(c, event.trigger ? "on trigger entry" : "on collision entry",
                           "unknown failure");
    }
  }
}

}  // namespace engine
