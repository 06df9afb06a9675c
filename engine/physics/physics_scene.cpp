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
      body_keys_(1),
      pending_marks_(1),
      others_(options_.cellSize),
      body_grid_(options_.cellSize) {}

PhysicsScene::Proxy* PhysicsScene::Resolve(ProxyId id) {
  return proxies_.Find(id.slot, id.generation);
}

const PhysicsScene::Proxy* PhysicsScene::Resolve(ProxyId id) const {
  return const_cast<PhysicsScene*>(this)->Resolve(id);
}

bool PhysicsScene::IsValid(ProxyId id) const {
  return Resolve(id) != nullptr;
}

bool PhysicsScene::AssignShape(Proxy& proxy, const Shape& shape) {
  // Spheres and capsules are checked and written field by field, touching only the core's
  // common fields; boxes go the general way.
  ConvexCore& core = proxy.core;
  if (const auto* sphere = std::get_if<ShapeSphere>(&shape)) {
    if (!IsUsable(*sphere)) return false;
    core.kind = ConvexCore::Kind::kPoint;
    core.radius = sphere->radius;
    core.p0 = sphere->center;
    core.p1 = sphere->center;
    core.sweep = Vec3(0.0f);
    proxy.bounds = Aabb{sphere->center - sphere->radius, sphere->center + sphere->radius};
    proxy.center = sphere->center;
    return true;
  }
  if (const auto* capsule = std::get_if<ShapeCapsule>(&shape)) {
    if (!IsUsable(*capsule)) return false;
    core.kind = ConvexCore::Kind::kSegment;
    core.radius = capsule->radius;
    core.p0 = capsule->a;
    core.p1 = capsule->b;
    core.sweep = Vec3(0.0f);
    proxy.halfAxis = 0.5f * (capsule->b - capsule->a);
    proxy.bounds = Aabb{glm::min(capsule->a, capsule->b) - capsule->radius,
                        glm::max(capsule->a, capsule->b) + capsule->radius};
    proxy.center = CoreCenter(core);
    return true;
  }
  const ShapeBox& box = std::get<ShapeBox>(shape);
  if (!IsUsable(box)) return false;
  AssignCore(shape, core);
  proxy.boxRotation = box.rotation;
  proxy.bounds = CoreBounds(core);
  proxy.center = CoreCenter(core);
  return true;
}

ConvexCore PhysicsScene::CoreOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  ConvexCore core = proxy.core;
  if (proxy.body) {
    const BodyShape& shape = body_shapes_[proxy.indexInBodies];
    core.kind = shape.kind;
    core.radius = shape.radius;
    core.p0 = shape.p0;
    core.p1 = shape.p1;
  }
  core.sweep = Vec3(0.0f);
  return core;
}

Vec3 PhysicsScene::CenterOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? body_motions_[proxy.indexInBodies].center : proxy.center;
}

Vec3 PhysicsScene::PreviousCenterOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? body_motions_[proxy.indexInBodies].previousCenter : proxy.previousCenter;
}

Aabb PhysicsScene::BoundsOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? body_motions_[proxy.indexInBodies].Bounds() : proxy.bounds;
}

Shape PhysicsScene::ShapeOf(uint32_t slot) const {
  const ConvexCore core = CoreOf(slot);
  switch (core.kind) {
    case ConvexCore::Kind::kPoint:
      return ShapeSphere{core.p0, core.radius};
    case ConvexCore::Kind::kSegment:
      return ShapeCapsule{core.p0, core.p1, core.radius};
    case ConvexCore::Kind::kBox:
      break;
  }
  return ShapeBox{core.p0, core.halfExtents, proxies_[slot].boxRotation};
}

void PhysicsScene::MarkPending(uint32_t slot) {
  if (pending_marks_[slot] != 0) return;
  pending_marks_[slot] = 1;
  pending_.push_back(slot);
}

void PhysicsScene::UpdateKey(uint32_t slot) {
  const bool body = proxies_.IsLive(slot) && proxies_[slot].body;
  body_keys_[slot] =
      BodyKey{proxies_.GenerationOf(slot), body ? proxies_[slot].indexInBodies + 1 : 0};
}

void PhysicsScene::AddBody(uint32_t slot) {
  Proxy& proxy = proxies_[slot];
  BodyMotion& motion = body_motions_.emplace_back();
  motion.SetBounds(proxy.bounds);
  motion.center = proxy.center;
  motion.previousCenter = proxy.previousCenter;
  body_enabled_.push_back(proxy.enabled ? 1 : 0);
  BodyShape& shape = body_shapes_.emplace_back();
  shape.p0 = proxy.core.p0;
  shape.p1 = proxy.core.p1;
  shape.radius = proxy.core.radius;
  shape.kind = proxy.core.kind;
  shape.halfAxis = proxy.halfAxis;
  shape.slot = slot;
  shape.serial = proxy.serial;
  proxy.indexInBodies = static_cast<uint32_t>(bodies_.size());
  proxy.body = true;
  bodies_.push_back(slot);
  body_known_regions_.emplace_back();
  UpdateKey(slot);
}

void PhysicsScene::RemoveBody(uint32_t slot) {
  Proxy& proxy = proxies_[slot];
  const uint32_t index = proxy.indexInBodies;
  // The geometry goes back to the record.
  const BodyMotion& motion = body_motions_[index];
  const BodyShape& shape = body_shapes_[index];
  proxy.core.kind = shape.kind;
  proxy.core.radius = shape.radius;
  proxy.core.p0 = shape.p0;
  proxy.core.p1 = shape.p1;
  proxy.core.sweep = Vec3(0.0f);
  proxy.halfAxis = shape.halfAxis;
  proxy.bounds = motion.Bounds();
  proxy.center = motion.center;
  proxy.previousCenter = motion.previousCenter;
  proxy.body = false;
  const uint32_t moved = bodies_.back();
  bodies_[index] = moved;
  body_motions_[index] = body_motions_.back();
  body_shapes_[index] = body_shapes_.back();
  body_enabled_[index] = body_enabled_.back();
  body_known_regions_[index] = body_known_regions_.back();
  proxies_[moved].indexInBodies = index;
  bodies_.pop_back();
  body_motions_.pop_back();
  body_shapes_.pop_back();
  body_enabled_.pop_back();
  body_known_regions_.pop_back();
  body_grid_.Remove(slot);
  UpdateKey(moved);
  UpdateKey(slot);
}

ProxyId PhysicsScene::Create(const ProxyDesc& desc) {
  Proxy shaped;
  if (!AssignShape(shaped, desc.shape)) return ProxyId{};
  const uint32_t slot = proxies_.Acquire();
  if (slot >= body_keys_.size()) {
    body_keys_.resize(slot + 1);
    pending_marks_.resize(slot + 1);
    ReserveForSlots(body_keys_.capacity());
  }
  Proxy& proxy = proxies_[slot];
  proxy.trigger = desc.trigger;
  proxy.enabled = desc.enabled;
  proxy.body = false;
  proxy.userData = desc.userData;
  proxy.serial = next_serial_++;
  proxy.core = shaped.core;
  proxy.halfAxis = shaped.halfAxis;
  proxy.boxRotation = shaped.boxRotation;
  proxy.bounds = shaped.bounds;
  proxy.center = shaped.center;
  proxy.previousCenter = proxy.center;
  if (desc.body) AddBody(slot);
  UpdateKey(slot);
  MarkPending(slot);
  return IdOf(slot);
}

void PhysicsScene::ReserveForSlots(size_t slots) {
  pending_.reserve(slots);  // a slot is listed once at most
  bodies_.reserve(slots);
  body_motions_.reserve(slots);
  body_shapes_.reserve(slots);
  body_enabled_.reserve(slots);
  body_known_regions_.reserve(slots);
  // The entries (events_) are left alone: the caller may still be reading the last Step's
  // while it creates proxies. MakeEntries sizes them with these, at the next Step.
  const size_t pairs = kPairsPerSlotReserved * slots;
  scratch_.reserve(pairs);
  touching_.reserve(pairs);
  entry_order_.reserve(pairs);
  unordered_.reserve(pairs);
}

bool PhysicsScene::Destroy(ProxyId id) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  // Its pairs stay in touching_ until the next Step replaces that list: serials are never
  // reused, so no later pair can match them, and Touching() no longer resolves the id.
  if (proxy->body) RemoveBody(id.slot);
  others_.Remove(id.slot);
  proxies_.Release(id.slot);  // its record is a default one from here on
  UpdateKey(id.slot);
  return true;
}

bool PhysicsScene::SetShapeOtherwise(ProxyId id, const Shape& worldShape) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  if (proxy->body) {
    // A swimmer's move writes its packed state alone; a box body keeps its axes in the record.
    const uint32_t index = proxy->indexInBodies;
    BodyMotion& motion = body_motions_[index];
    BodyShape& shape = body_shapes_[index];
    if (AssignRoundShape(motion, shape, worldShape)) return true;
    if (!std::holds_alternative<ShapeBox>(worldShape)) return false;  // refused
    if (!AssignShape(*proxy, worldShape)) return false;
    shape.kind = proxy->core.kind;
    shape.radius = proxy->core.radius;
    shape.p0 = proxy->core.p0;
    shape.p1 = proxy->core.p1;
    motion.SetBounds(proxy->bounds);
    motion.center = proxy->center;
    return true;
  }
  if (!AssignShape(*proxy, worldShape)) return false;
  MarkPending(id.slot);
  return true;
}

bool PhysicsScene::MoveToOtherwise(ProxyId id, Vec3 center) {
  const Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  const bool body = proxy->body;
  const uint32_t index = proxy->indexInBodies;
  Vec3& kept = body ? body_shapes_[index].halfAxis : proxies_[id.slot].halfAxis;
  const Vec3 halfAxis = kept;
  Shape placed = ShapeOf(id.slot);
  if (auto* capsule = std::get_if<ShapeCapsule>(&placed)) {
    *capsule = ShapeCapsule{center - halfAxis, center + halfAxis, capsule->radius};
  } else if (auto* sphere = std::get_if<ShapeSphere>(&placed)) {
    sphere->center = center;
  } else {
    std::get<ShapeBox>(placed).center = center;
  }
  if (!SetShapeOtherwise(id, placed)) return false;
  // The half axis stays the one last given whole, whatever the ends' rounding gives.
  kept = halfAxis;
  return true;
}

bool PhysicsScene::Teleport(ProxyId id, const Shape& worldShape) {
  if (!SetShape(id, worldShape)) return false;
  Proxy& proxy = proxies_[id.slot];
  if (proxy.body) {
    BodyMotion& motion = body_motions_[proxy.indexInBodies];
    motion.previousCenter = motion.center;
  } else {
    proxy.previousCenter = proxy.center;
  }
  return true;
}

bool PhysicsScene::SetEnabled(ProxyId id, bool enabled) {
  Proxy* proxy = Resolve(id);
  if (proxy == nullptr) return false;
  if (proxy->enabled == enabled) return true;
  proxy->enabled = enabled;
  if (proxy->body) body_enabled_[proxy->indexInBodies] = enabled ? 1 : 0;
  if (!enabled) proxy->pairsForgotten = true;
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
  return ProxyView{ShapeOf(id.slot), proxy->trigger, proxy->enabled, proxy->body, proxy->userData};
}

bool PhysicsScene::Touching(ProxyId x, ProxyId y) const {
  const Proxy* px = Resolve(x);
  const Proxy* py = Resolve(y);
  if (px == nullptr || py == nullptr || px->pairsForgotten || py->pairsForgotten) return false;
  const auto contains = [this](uint64_t serialA, uint64_t serialB) {
    return std::binary_search(touching_.begin(), touching_.end(), Pair{serialA, serialB, 0, 0});
  };
  return contains(px->serial, py->serial) || contains(py->serial, px->serial);
}

void PhysicsScene::PlaceInGrids() {
  for (const uint32_t slot : pending_) {
    if (!proxies_.IsLive(slot)) continue;  // Destroy took it out of the grids
    const Proxy& proxy = proxies_[slot];
    if (proxy.enabled && !proxy.body) {
      others_.Place(slot, SweptBy(proxy.bounds, proxy.previousCenter - proxy.center));
    } else {
      others_.Remove(slot);
    }
  }
  if (!options_.bodyBodyPairs) return;
  for (size_t i = 0; i < body_motions_.size(); ++i) {
    const BodyMotion& motion = body_motions_[i];
    if (body_enabled_[i] != 0) {
      body_grid_.Place(bodies_[i], SweptBy(motion.Bounds(), motion.previousCenter - motion.center));
    } else {
      body_grid_.Remove(bodies_[i]);
    }
  }
}

void PhysicsScene::TestPair(size_t index, Vec3 motion, uint32_t otherSlot) {
  const Proxy& other = proxies_[otherSlot];
  const BodyShape& body = body_shapes_[index];
  ConvexCore swept;
  if (body.kind == ConvexCore::Kind::kBox) swept = CoreOf(body.slot);
  swept.kind = body.kind;
  swept.radius = body.radius;
  swept.p0 = body.p0;
  swept.p1 = body.p1;
  bool touch = false;
  if (other.body) {
    // The other side is a body too: its motion and core come from its own state.
    const BodyMotion& state = body_motions_[other.indexInBodies];
    motion -= state.center - state.previousCenter;
    swept.sweep = -motion;
    touch = Touch(swept, CoreOf(otherSlot));
  } else {
    // The body's motion relative to the other side, which may be moving too.
    motion -= other.center - other.previousCenter;
    swept.sweep = -motion;  // covers every position of the step, back to the previous one
    // A swimmer crossing a gate or passing a hazard is mostly settled by the box's axes.
    const int quick =
        other.core.kind == ConvexCore::Kind::kBox && body.kind != ConvexCore::Kind::kBox
            ? QuickTouchWithStillBox(swept, other.core)
            : -1;
    touch = quick >= 0 ? quick == 1 : Touch(swept, other.core);
  }
  if (touch) scratch_.push_back(Pair{body.serial, other.serial, body.slot, otherSlot, motion});
}

void PhysicsScene::FindTouchingPairs() {
  scratch_.clear();
  for (size_t i = 0; i < body_motions_.size(); ++i) {
    BodyMotion& body = body_motions_[i];
    if (body_enabled_[i] == 0) {
      body.previousCenter = body.center;  // a switched-off body is not swept
      continue;
    }
    const Vec3 motion = body.center - body.previousCenter;
    // The bounds over the move back to the previous centre: SweptBy's arithmetic.
#if defined(MS_PHYSICS_LANES)
    const __m128 center = _mm_load_ps(&body.center.x);
    const __m128 previous = _mm_load_ps(&body.previousCenter.x);
    const __m128 offset = _mm_sub_ps(previous, center);
    const __m128 lo = _mm_load_ps(&body.boundsMin.x);
    const __m128 hi = _mm_load_ps(&body.boundsMax.x);
    // glm::min(x, y) is y < x ? y : x: min_ps(y, x); likewise for max.
    const __m128 sweptLo = _mm_min_ps(_mm_add_ps(lo, offset), lo);
    const __m128 sweptHi = _mm_max_ps(_mm_add_ps(hi, offset), hi);
    others_.Query(sweptLo, sweptHi, body_known_regions_[i],
                  [this, i, motion](uint32_t other) { TestPair(i, motion, other); });
#else
    const Aabb swept = SweptBy(body.Bounds(), body.previousCenter - body.center);
    // The grids hold only enabled proxies (PlaceInGrids ran first, nothing changes them since)
    // and visit only those whose swept bounds overlap the body's.
    others_.Query(swept, body_known_regions_[i],
                  [this, i, motion](uint32_t other) { TestPair(i, motion, other); });
#endif
    if (!options_.bodyBodyPairs) {
      // Done with this body's motion (its pairs keep their own copy): the Step ends for it
      // here, while it is in the cache, instead of in a second pass over all bodies. (With
      // body pairs, later bodies still read this one's motion.)
      body.previousCenter = body.center;
      continue;
    }
    const uint64_t serial = body_shapes_[i].serial;
#if defined(MS_PHYSICS_LANES)
    Aabb swept;
    lanes::Store(swept.min, sweptLo);
    lanes::Store(swept.max, sweptHi);
#endif
    body_grid_.Query(swept, [this, i, motion, serial](uint32_t other) {
      // Each pair of bodies is tested once, from the side created first.
      if (serial < proxies_[other].serial) TestPair(i, motion, other);
    });
  }
  std::sort(scratch_.begin(), scratch_.end());
}

bool PhysicsScene::TouchedBefore(const Pair& pair,
                                 std::vector<Pair>::const_iterator& previous) const {
  while (previous != touching_.end() && *previous < pair) ++previous;
  if (previous == touching_.end() || pair < *previous) return false;  // not the same serials
  // A side switched off since then has forgotten the pair.
  return !proxies_[pair.slotA].pairsForgotten && !proxies_[pair.slotB].pairsForgotten;
}

void PhysicsScene::MakeEntries() {
  events_.clear();
  // No more entries than pairs: the entry lists grow only in a Step whose pairs outgrew theirs.
  events_.reserve(scratch_.capacity());
  entry_order_.reserve(scratch_.capacity());
  unordered_.reserve(scratch_.capacity());
  std::vector<Pair>::const_iterator previous = touching_.begin();
  for (const Pair& pair : scratch_) {
    if (TouchedBefore(pair, previous)) continue;
    const Proxy& a = proxies_[pair.slotA];
    const Proxy& b = proxies_[pair.slotB];
    const ConvexCore coreA = CoreOf(pair.slotA);
    const ConvexCore coreB = CoreOf(pair.slotB);
    ContactEvent& event = events_.emplace_back();
    event.a = IdOf(pair.slotA);
    event.b = IdOf(pair.slotB);
    event.userDataA = a.userData;
    event.userDataB = b.userData;
    event.trigger = a.trigger || b.trigger;
    float fraction = 0.0f;
    if (event.trigger) {
      fraction = FirstContactFraction(coreA, pair.motion, coreB);
    } else {
      const Contact contact = FirstContact(coreA, pair.motion, coreB);
      fraction = contact.fraction;
      event.points = contact.points;
      event.pointCount = contact.pointCount;
      event.normal = contact.normal;
    }
    // Kept in [0, 1] and never NaN, so that the order below is a strict one.
    event.fraction = fraction >= 0.0f ? std::fmin(fraction, 1.0f) : 0.0f;
  }
  OrderEntries();
}

void PhysicsScene::OrderEntries() {
  // events_ is in creation order (scratch_ is sorted so); a sort by (fraction, position) puts
  // the first contacts first and keeps creation order among equal fractions.
  entry_order_.clear();
  for (size_t i = 0; i < events_.size(); ++i) {
    entry_order_.emplace_back(events_[i].fraction, static_cast<uint32_t>(i));
  }
  if (std::is_sorted(entry_order_.begin(), entry_order_.end())) return;
  std::sort(entry_order_.begin(), entry_order_.end());
  unordered_.swap(events_);
  events_.clear();
  for (const auto& [fraction, index] : entry_order_) events_.push_back(unordered_[index]);
}

void PhysicsScene::FinishStep() {
  // The two pair lists trade places every Step: both take the larger capacity now, or the
  // smaller would grow again in a later Step.
  touching_.reserve(scratch_.capacity());
  touching_.swap(scratch_);
  // Without body pairs, FindTouchingPairs has already done this.
  if (options_.bodyBodyPairs) {
    for (BodyMotion& motion : body_motions_) motion.previousCenter = motion.center;
  }
  // A volume that moved in this Step must be placed again next Step, when its swept bounds
  // shrink back to its shape; the others leave the pending list. A body listed here (made or
  // switched) has had its previous centre set above or in FindTouchingPairs.
  size_t kept = 0;
  for (const uint32_t slot : pending_) {
    Proxy& proxy = proxies_[slot];
    proxy.pairsForgotten = false;
    if (proxy.body) {
      pending_marks_[slot] = 0;
      continue;
    }
    const bool moved = proxy.previousCenter != proxy.center;
    proxy.previousCenter = proxy.center;
    if (moved && proxies_.IsLive(slot)) {
      pending_[kept++] = slot;
    } else {
      pending_marks_[slot] = 0;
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
