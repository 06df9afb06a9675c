#include "engine/physics/physics_scene.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

PhysicsSceneOptions Sanitized(PhysicsSceneOptions options) {
  if (!std::isfinite(options.cellSize) || options.cellSize <= 0.0f) {
    options.cellSize = PhysicsSceneOptions{}.cellSize;
  }
  return options;
}

}  // namespace

PhysicsScene::PhysicsScene(const PhysicsSceneOptions& options)
    : options_(Sanitized(options)),
      proxies_(1),
      others_(options_.cellSize),
      bodyGrid_(options_.cellSize) {}

PhysicsScene::Proxy* PhysicsScene::Resolve(ProxyId id) {
  if (id.slot == 0 || id.slot >= proxies_.size()) return nullptr;
  Proxy& proxy = proxies_[id.slot];
  return proxy.alive && proxy.generation == id.generation ? &proxy : nullptr;
}

const PhysicsScene::Proxy* PhysicsScene::Resolve(ProxyId id) const {
  return const_cast<PhysicsScene*>(this)->Resolve(id);
}

bool PhysicsScene::IsValid(ProxyId id) const {
  return Resolve(id) != nullptr;
}

void PhysicsScene::AssignShape(Proxy& proxy, const Shape& shape) {
  proxy.shape = shape;
  AssignCore(shape, proxy.core);
  proxy.bounds = CoreBounds(proxy.core);
  proxy.center = CoreCenter(proxy.core);
  proxy.swept = SweptBounds(proxy);
}

void PhysicsScene::MarkPending(uint32_t slot) {
  Proxy& proxy = proxies_[slot];
  if (proxy.pending) return;
  proxy.pending = true;
  pending_.push_back(slot);
}

void PhysicsScene::AddBody(uint32_t slot) {
  proxies_[slot].indexInBodies = static_cast<uint32_t>(bodies_.size());
  bodies_.push_back(slot);
}

void PhysicsScene::RemoveBody(uint32_t slot) {
  const uint32_t index = proxies_[slot].indexInBodies;
  const uint32_t moved = bodies_.back();
  bodies_[index] = moved;
  proxies_[moved].indexInBodies = index;
  bodies_.pop_back();
  bodyGrid_.Remove(slot);
}

void PhysicsScene::ForgetPairs(uint64_t serial) {
  std::erase_if(touching_,
                [serial](const Pair& p) { return p.serialA == serial || p.serialB == serial; });
}

ProxyId PhysicsScene::Create(const ProxyDesc& desc) {
  if (!IsUsableShape(desc.shape)) return ProxyId{};
  uint32_t slot = 0;
  if (freeSlots_.empty()) {
    slot = static_cast<uint32_t>(proxies_.size());
    proxies_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  Proxy& proxy = proxies_[slot];
  proxy.alive = true;
  proxy.trigger = desc.trigger;
  proxy.enabled = desc.enabled;
  proxy.body = desc.body;
  proxy.userData = desc.userData;
  proxy.serial = nextSerial_++;
  AssignShape(proxy, desc.shape);
  proxy.previousCenter = proxy.center;
  proxy.swept = proxy.bounds;
  if (proxy.body) AddBody(slot);
  MarkPending(slot);
  ++liveCount_;
  return IdOf(slot);
}

bool PhysicsScene::Destroy(ProxyId id) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  ForgetPairs(proxy->serial);
  if (proxy->body) RemoveBody(id.slot);
  others_.Remove(id.slot);
  if (proxy->pending) std::erase(pending_, id.slot);
  const uint32_t nextGeneration = proxy->generation + 1 == 0 ? 1 : proxy->generation + 1;
  *proxy = Proxy{};
  proxy->generation = nextGeneration;
  freeSlots_.push_back(id.slot);
  --liveCount_;
  return true;
}

bool PhysicsScene::SetShape(ProxyId id, const Shape& worldShape) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr || !IsUsableShape(worldShape)) return false;
  AssignShape(*proxy, worldShape);
  MarkPending(id.slot);
  return true;
}

bool PhysicsScene::Teleport(ProxyId id, const Shape& worldShape) {
  if (!SetShape(id, worldShape)) return false;
  Proxy& proxy = proxies_[id.slot];
  proxy.previousCenter = proxy.center;
  proxy.swept = proxy.bounds;
  return true;
}

bool PhysicsScene::SetEnabled(ProxyId id, bool enabled) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  if (proxy->enabled == enabled) return true;
  proxy->enabled = enabled;
  if (!enabled) ForgetPairs(proxy->serial);
  MarkPending(id.slot);
  return true;
}

bool PhysicsScene::SetTrigger(ProxyId id, bool trigger) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  proxy->trigger = trigger;
  return true;
}

bool PhysicsScene::SetBody(ProxyId id, bool body) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  if (proxy->body == body) return true;
  proxy->body = body;
  if (body) {
    AddBody(id.slot);
  } else {
    RemoveBody(id.slot);
  }
  MarkPending(id.slot);
  return true;
}

bool PhysicsScene::SetUserData(ProxyId id, uint64_t userData) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  proxy->userData = userData;
  return true;
}

std::optional<PhysicsScene::ProxyView> PhysicsScene::Find(ProxyId id) const {
  const Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return std::nullopt;
  return ProxyView{proxy->shape, proxy->trigger, proxy->enabled, proxy->body, proxy->userData};
}

bool PhysicsScene::Touching(ProxyId x, ProxyId y) const {
  const Proxy* px = Resolve(x);
  const Proxy* py = Resolve(y);
  if (px == nullptr || py == nullptr) return false;
  const auto contains = [this](uint64_t serialA, uint64_t serialB) {
    return std::binary_search(touching_.begin(), touching_.end(), Pair{serialA, serialB, 0, 0});
  };
  return contains(px->serial, py->serial) || contains(py->serial, px->serial);
}

Aabb PhysicsScene::SweptBounds(const Proxy& proxy) {
  return SweptBy(proxy.bounds, proxy.previousCenter - proxy.center);
}

void PhysicsScene::PlaceInGrids() {
  for (const uint32_t slot : pending_) {
    const Proxy& proxy = proxies_[slot];
    if (proxy.enabled && !proxy.body) {
      others_.Place(slot, proxy.swept);
    } else {
      others_.Remove(slot);
    }
  }
  if (!options_.bodyBodyPairs) return;
  for (const uint32_t slot : bodies_) {
    const Proxy& proxy = proxies_[slot];
    if (proxy.enabled) {
      bodyGrid_.Place(slot, proxy.swept);
    } else {
      bodyGrid_.Remove(slot);
    }
  }
}

void PhysicsScene::TestPair(uint32_t bodySlot, uint32_t otherSlot) {
  const Proxy& body = proxies_[bodySlot];
  const Proxy& other = proxies_[otherSlot];
  // The body's motion relative to the other side, which may be moving too.
  const Vec3 motion = (body.center - body.previousCenter) - (other.center - other.previousCenter);
  ConvexCore swept = body.core;
  swept.sweep = -motion;  // covers every position of the step, back to the previous one
  if (!Touch(swept, other.core)) return;
  scratch_.push_back(Pair{body.serial, other.serial, bodySlot, otherSlot});
}

void PhysicsScene::FindTouchingPairs() {
  scratch_.clear();
  for (const uint32_t slot : bodies_) {
    const Proxy& body = proxies_[slot];
    if (!body.enabled) continue;
    // The grids hold only enabled proxies (PlaceInGrids ran first, nothing changes them since)
    // and visit only those whose swept bounds overlap the body's.
    others_.Query(body.swept, [this, slot](uint32_t other) { TestPair(slot, other); });
    if (!options_.bodyBodyPairs) continue;
    bodyGrid_.Query(body.swept, [this, slot, &body](uint32_t other) {
      // Each pair of bodies is tested once, from the side created first.
      if (body.serial < proxies_[other].serial) TestPair(slot, other);
    });
  }
  std::sort(scratch_.begin(), scratch_.end());
}

void PhysicsScene::MakeEntries() {
  events_.clear();
  auto previous = touching_.begin();
  for (const Pair& pair : scratch_) {
    while (previous != touching_.end() && *previous < pair) ++previous;
    const bool touchedBefore = previous != touching_.end() && !(pair < *previous);  // equal serials
    if (touchedBefore) continue;
    const Proxy& a = proxies_[pair.slotA];
    const Proxy& b = proxies_[pair.slotB];
    ContactEvent event;
    event.a = IdOf(pair.slotA);
    event.b = IdOf(pair.slotB);
    event.userDataA = a.userData;
    event.userDataB = b.userData;
    event.trigger = a.trigger || b.trigger;
    if (!event.trigger) {
      const Vec3 motion = (a.center - a.previousCenter) - (b.center - b.previousCenter);
      const Contact contact = FirstContact(a.core, motion, b.core);
      event.points = contact.points;
      event.pointCount = contact.pointCount;
      event.normal = contact.normal;
    }
    events_.push_back(event);
  }
}

void PhysicsScene::FinishStep() {
  touching_.swap(scratch_);
  // A proxy that moved in this Step must be placed again next Step, when its swept bounds
  // shrink back to its shape; the others leave the pending list.
  size_t kept = 0;
  for (const uint32_t slot : pending_) {
    Proxy& proxy = proxies_[slot];
    const bool moved = proxy.previousCenter != proxy.center;
    proxy.previousCenter = proxy.center;
    proxy.swept = proxy.bounds;
    if (moved) {
      pending_[kept++] = slot;
    } else {
      proxy.pending = false;
    }
  }
  pending_.resize(kept);
}

std::span<const ContactEvent> PhysicsScene::Step() {
  PlaceInGrids();
  FindTouchingPairs();
  MakeEntries();
  FinishStep();
  return events_;
}

}  // namespace engine
