#include "engine/physics/physics_scene.h"

#include <algorithm>
#include <bit>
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

body_state::Ends PhysicsScene::BodyEnds(size_t index) const {
  const body_state::Place& place = body_places_[index];
  if (place.endsKept != 0.0f)
    return body_state::Ends{body_shapes_[index].p0, body_shapes_[index].p1};
  return body_state::PlacedEnds(place.point, body_reaches_[index], body_capsules_[index] != 0);
}

Vec3 PhysicsScene::BodyCenter(size_t index) const {
  const body_state::Place& place = body_places_[index];
  if (place.endsKept != 0.0f) return place.point;
  return body_state::PlacedCenter(place.point, body_reaches_[index], body_capsules_[index] != 0);
}

Aabb PhysicsScene::BodyBounds(size_t index) const {
  const body_state::Place& place = body_places_[index];
  if (place.endsKept != 0.0f) return body_shapes_[index].bounds;
  return body_state::PlacedBounds(place.point, body_reaches_[index], body_capsules_[index] != 0);
}

ConvexCore PhysicsScene::CoreOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  ConvexCore core = proxy.core;
  if (proxy.body) {
    const size_t index = proxy.indexInBodies;
    const body_state::Ends ends = BodyEnds(index);
    core.kind = body_shapes_[index].kind;
    core.radius = body_reaches_[index].radius;
    core.p0 = ends.p0;
    core.p1 = ends.p1;
  }
  core.sweep = Vec3(0.0f);
  return core;
}

Vec3 PhysicsScene::CenterOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? BodyCenter(proxy.indexInBodies) : proxy.center;
}

Vec3 PhysicsScene::PreviousCenterOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? BodyPreviousCenter(proxy.indexInBodies) : proxy.previousCenter;
}

Aabb PhysicsScene::BoundsOf(uint32_t slot) const {
  const Proxy& proxy = proxies_[slot];
  return proxy.body ? BodyBounds(proxy.indexInBodies) : proxy.bounds;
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
  const uint32_t index = body ? proxies_[slot].indexInBodies : 0;
  const bool round = body && body_shapes_[index].kind != ConvexCore::Kind::kBox;
  body_keys_[slot] = BodyKey{proxies_.GenerationOf(slot), round ? index + 1 : 0};
}

void PhysicsScene::AddBody(uint32_t slot) {
  Proxy& proxy = proxies_[slot];
  const size_t index = bodies_.size();
  const bool capsule = proxy.core.kind == ConvexCore::Kind::kSegment;
  BodyShape& shape = body_shapes_.emplace_back();
  shape.p0 = proxy.core.p0;
  shape.p1 = proxy.core.p1;
  shape.bounds = proxy.bounds;
  shape.kind = proxy.core.kind;
  shape.slot = slot;
  shape.serial = proxy.serial;
  // Its ends stay as they were: kept.
  body_places_.push_back(body_state::Place{proxy.center, 1.0f});
  body_reaches_.push_back(
      body_state::Reach{capsule ? proxy.halfAxis : Vec3(0.0f), proxy.core.radius});
  for (body_state::PointColumns& previous : body_previous_centers_) {
    previous.Push(proxy.previousCenter);
  }
  body_clear_min_.Push(Vec3(INFINITY));
  body_clear_max_.Push(Vec3(-INFINITY));
  body_enabled_.push_back(proxy.enabled ? kAllLanes : 0);
  body_capsules_.push_back(capsule ? kAllLanes : 0);
  proxy.indexInBodies = static_cast<uint32_t>(index);
  proxy.body = true;
  bodies_.push_back(slot);
  body_known_regions_.emplace_back();
  UpdateKey(slot);
}

void PhysicsScene::RemoveBody(uint32_t slot) {
  Proxy& proxy = proxies_[slot];
  const uint32_t index = proxy.indexInBodies;
  // The geometry goes back to the record.
  const body_state::Ends ends = BodyEnds(index);
  proxy.core.kind = body_shapes_[index].kind;
  proxy.core.radius = body_reaches_[index].radius;
  proxy.core.p0 = ends.p0;
  proxy.core.p1 = ends.p1;
  proxy.core.sweep = Vec3(0.0f);
  if (body_capsules_[index] != 0) proxy.halfAxis = body_reaches_[index].halfAxis;
  proxy.bounds = BodyBounds(index);
  proxy.center = BodyCenter(index);
  proxy.previousCenter = BodyPreviousCenter(index);
  proxy.body = false;
  const uint32_t moved = bodies_.back();
  const auto moveLast = [index](auto& array) {
    array[index] = array.back();
    array.pop_back();
  };
  moveLast(bodies_);
  moveLast(body_places_);
  moveLast(body_reaches_);
  body_previous_centers_[current_previous_].MoveLastTo(index);
  // The other side's centres are all written by the next Step before they are read.
  body_previous_centers_[current_previous_ ^ 1].DropLast();
  body_clear_min_.MoveLastTo(index);
  body_clear_max_.MoveLastTo(index);
  moveLast(body_shapes_);
  moveLast(body_enabled_);
  moveLast(body_capsules_);
  moveLast(body_known_regions_);
  proxies_[moved].indexInBodies = index;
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
  body_places_.reserve(slots);
  body_reaches_.reserve(slots);
  for (body_state::PointColumns& centres : body_previous_centers_) centres.Reserve(slots);
  body_shapes_.reserve(slots);
  body_enabled_.reserve(slots);
  body_capsules_.reserve(slots);
  body_clear_min_.Reserve(slots);
  body_clear_max_.Reserve(slots);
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
    // A body's shape lives in the bodies' arrays; a box body keeps its axes in the record.
    const uint32_t index = proxy->indexInBodies;
    if (!AssignRoundShape(index, worldShape)) {
      if (!std::holds_alternative<ShapeBox>(worldShape)) return false;  // refused
      if (!AssignShape(*proxy, worldShape)) return false;
      BodyShape& shape = body_shapes_[index];
      shape.p0 = proxy->core.p0;
      shape.p1 = proxy->core.p1;
      shape.bounds = proxy->bounds;
      body_places_[index] = body_state::Place{proxy->center, 1.0f};
      body_reaches_[index] = body_state::Reach{Vec3(0.0f), proxy->core.radius};
      SetRoundKind(index, proxy->core.kind);
    }
    UpdateKey(id.slot);  // it may have turned from a box into a sphere or capsule, or back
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
  const bool capsule =
      body ? body_capsules_[index] != 0 : proxy->core.kind == ConvexCore::Kind::kSegment;
  const Vec3 halfAxis = body ? body_reaches_[index].halfAxis : proxy->halfAxis;
  Shape placed = ShapeOf(id.slot);
  if (auto* capsuleShape = std::get_if<ShapeCapsule>(&placed)) {
    *capsuleShape = ShapeCapsule{center - halfAxis, center + halfAxis, capsuleShape->radius};
  } else if (auto* sphere = std::get_if<ShapeSphere>(&placed)) {
    sphere->center = center;
  } else {
    std::get<ShapeBox>(placed).center = center;
  }
  if (!SetShapeOtherwise(id, placed)) return false;
  // The half axis stays the one last given whole, whatever the ends' rounding gives.
  if (capsule) {
    if (body) {
      body_reaches_[index].halfAxis = halfAxis;
    } else {
      proxies_[id.slot].halfAxis = halfAxis;
    }
  }
  return true;
}

bool PhysicsScene::Teleport(ProxyId id, const Shape& worldShape) {
  if (!SetShape(id, worldShape)) return false;
  Proxy& proxy = proxies_[id.slot];
  if (proxy.body) {
    SetBodyPreviousCenter(proxy.indexInBodies, BodyCenter(proxy.indexInBodies));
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
  if (proxy->body) body_enabled_[proxy->indexInBodies] = enabled ? kAllLanes : 0;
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
  for (size_t i = 0; i < bodies_.size(); ++i) {
    if (body_enabled_[i] != 0) {
      body_grid_.Place(bodies_[i], SweepOfBody(i).swept);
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
  const body_state::Ends ends = BodyEnds(index);
  swept.kind = body.kind;
  swept.radius = body_reaches_[index].radius;
  swept.p0 = ends.p0;
  swept.p1 = ends.p1;
  bool touch = false;
  if (other.body) {
    // The other side is a body too: its motion and core come from its own state.
    const size_t otherIndex = other.indexInBodies;
    motion -= BodyCenter(otherIndex) - BodyPreviousCenter(otherIndex);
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

PhysicsScene::BodySweep PhysicsScene::SweepOfBody(size_t index) const {
  BodySweep sweep;
  sweep.center = BodyCenter(index);
  const Vec3 previous = BodyPreviousCenter(index);
  sweep.swept = SweptBy(BodyBounds(index), previous - sweep.center);
  sweep.motion = sweep.center - previous;
  return sweep;
}

#if defined(MS_PHYSICS_LANES)
PhysicsScene::BodySweepLanes PhysicsScene::SweepOfBodyLanes(size_t index) const {
  // SweepOfBody's arithmetic lane by lane: min_ps(y, x) is glm::min(x, y) (y < x ? y : x);
  // likewise for max.
  const body_state::Place& place = body_places_[index];
  const __m128 point = _mm_load_ps(&place.point.x);
  BodySweepLanes sweep;
  __m128 lo;
  __m128 hi;
  if (place.endsKept != 0.0f) {
    const BodyShape& shape = body_shapes_[index];
    sweep.center = point;
    lo = lanes::Load(shape.bounds.min);
    hi = lanes::Load(shape.bounds.max);
  } else {
    // A sphere's half axis is zero: its ends are its centre.
    const __m128 reach = _mm_load_ps(&body_reaches_[index].halfAxis.x);
    const __m128 radius = _mm_shuffle_ps(reach, reach, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 a = _mm_sub_ps(point, reach);
    const __m128 b = _mm_add_ps(point, reach);
    lo = _mm_sub_ps(_mm_min_ps(b, a), radius);
    hi = _mm_add_ps(_mm_max_ps(b, a), radius);
    const __m128 capsule = _mm_castsi128_ps(_mm_set1_epi32(body_capsules_[index]));
    const __m128 midpoint = _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(a, b));
    sweep.center = _mm_or_ps(_mm_and_ps(capsule, midpoint), _mm_andnot_ps(capsule, point));
  }
  const body_state::PointColumns& previousCenters = body_previous_centers_[current_previous_];
  const __m128 previous = _mm_setr_ps(previousCenters.x[index], previousCenters.y[index],
                                      previousCenters.z[index], 0.0f);
  const __m128 offset = _mm_sub_ps(previous, sweep.center);
  sweep.sweptMin = _mm_min_ps(_mm_add_ps(lo, offset), lo);
  sweep.sweptMax = _mm_max_ps(_mm_add_ps(hi, offset), hi);
  sweep.motion = _mm_sub_ps(sweep.center, previous);
  return sweep;
}
#endif

bool PhysicsScene::FindCandidate(size_t index, const Aabb& occupied) {
#if defined(MS_PHYSICS_LANES)
  const BodySweepLanes sweep = SweepOfBodyLanes(index);
  const bool reaches = (lanes::LessEqual3(lanes::Load(occupied.min), sweep.sweptMax) &
                        lanes::LessEqual3(sweep.sweptMin, lanes::Load(occupied.max))) == 0x7;
  Vec3 center;
  lanes::Store(center, sweep.center);
#else
  const BodySweep sweep = SweepOfBody(index);
  const bool reaches = Overlaps(occupied, sweep.swept);
  const Vec3 center = sweep.center;
#endif
  const Vec3 clearMin = body_clear_min_.Get(index);
  const Vec3 clearMax = body_clear_max_.Get(index);
#if defined(MS_PHYSICS_LANES)
  const bool clear = (lanes::LessEqual3(lanes::Load(clearMin), sweep.sweptMin) &
                      lanes::LessEqual3(sweep.sweptMax, lanes::Load(clearMax))) == 0x7;
#else
  const bool clear = glm::all(glm::lessThanEqual(clearMin, sweep.swept.min)) &&
                     glm::all(glm::lessThanEqual(sweep.swept.max, clearMax));
#endif
  const bool listed = body_enabled_[index] != 0 && (options_.bodyBodyPairs || (reaches && !clear));
  if (!options_.bodyBodyPairs) body_previous_centers_[current_previous_ ^ 1].Set(index, center);
  return listed;
}

uint64_t PhysicsScene::FindCandidates(size_t begin, size_t end, const Aabb& occupied) {
  // Every body is read here, once, in order; most swim clear of every volume and end here.
  // Those whose swept bounds reach the volumes' occupied box are listed without a branch on
  // that test (it is as likely to fail as to pass, member after member). With body pairs every
  // enabled body is listed, and the previous centres stay for the pair tests.
  uint64_t listedBodies = 0;
  size_t i = begin;
#if defined(MS_PHYSICS_LANES)
  // Four bodies at a time, one coordinate to a register: the arithmetic of SweepOfBody and
  // body_state, lane by lane. min_ps(y, x) is glm::min(x, y) (y < x ? y : x); likewise max.
  const __m128 listAll = _mm_castsi128_ps(_mm_set1_epi32(options_.bodyBodyPairs ? -1 : 0));
  const bool endStep = !options_.bodyBodyPairs;
  const __m128 half = _mm_set1_ps(0.5f);
  const body_state::PointColumns& previous = body_previous_centers_[current_previous_];
  body_state::PointColumns& next = body_previous_centers_[current_previous_ ^ 1];
  const float* previousColumns[3] = {previous.x.data(), previous.y.data(), previous.z.data()};
  float* nextColumns[3] = {next.x.data(), next.y.data(), next.z.data()};
  const float* clearMinColumns[3] = {body_clear_min_.x.data(), body_clear_min_.y.data(),
                                     body_clear_min_.z.data()};
  const float* clearMaxColumns[3] = {body_clear_max_.x.data(), body_clear_max_.y.data(),
                                     body_clear_max_.z.data()};
  const __m128 occupiedMin[3] = {_mm_set1_ps(occupied.min.x), _mm_set1_ps(occupied.min.y),
                                 _mm_set1_ps(occupied.min.z)};
  const __m128 occupiedMax[3] = {_mm_set1_ps(occupied.max.x), _mm_set1_ps(occupied.max.y),
                                 _mm_set1_ps(occupied.max.z)};
  const body_state::Place* places = body_places_.data();
  const body_state::Reach* reaches = body_reaches_.data();
  for (; i + 4 <= end; i += 4) {
    __m128 point[4] = {_mm_load_ps(&places[i].point.x), _mm_load_ps(&places[i + 1].point.x),
                       _mm_load_ps(&places[i + 2].point.x), _mm_load_ps(&places[i + 3].point.x)};
    _MM_TRANSPOSE4_PS(point[0], point[1], point[2], point[3]);
    if (_mm_movemask_ps(_mm_cmpneq_ps(point[3], _mm_setzero_ps())) != 0) {
      // Some ends are kept: those four one by one (rare, and the same answer).
      for (size_t j = i; j < i + 4; ++j) {
        listedBodies |= static_cast<uint64_t>(FindCandidate(j, occupied)) << (j - begin);
      }
      continue;
    }
    __m128 reach[4] = {_mm_load_ps(&reaches[i].halfAxis.x), _mm_load_ps(&reaches[i + 1].halfAxis.x),
                       _mm_load_ps(&reaches[i + 2].halfAxis.x),
                       _mm_load_ps(&reaches[i + 3].halfAxis.x)};
    _MM_TRANSPOSE4_PS(reach[0], reach[1], reach[2], reach[3]);
    const __m128 radius = reach[3];
    const __m128 capsule =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&body_capsules_[i])));
    __m128 reaches3 = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 clear3 = reaches3;
    for (int axis = 0; axis < 3; ++axis) {
      const __m128 a = _mm_sub_ps(point[axis], reach[axis]);
      const __m128 b = _mm_add_ps(point[axis], reach[axis]);
      const __m128 lo = _mm_sub_ps(_mm_min_ps(b, a), radius);
      const __m128 hi = _mm_add_ps(_mm_max_ps(b, a), radius);
      const __m128 midpoint = _mm_mul_ps(half, _mm_add_ps(a, b));
      const __m128 center =
          _mm_or_ps(_mm_and_ps(capsule, midpoint), _mm_andnot_ps(capsule, point[axis]));
      const __m128 before = _mm_loadu_ps(previousColumns[axis] + i);
      const __m128 offset = _mm_sub_ps(before, center);
      const __m128 sweptLo = _mm_min_ps(_mm_add_ps(lo, offset), lo);
      const __m128 sweptHi = _mm_max_ps(_mm_add_ps(hi, offset), hi);
      // Overlaps(occupied, swept) on this axis.
      const __m128 overlap = _mm_and_ps(_mm_cmple_ps(occupiedMin[axis], sweptHi),
                                        _mm_cmple_ps(sweptLo, occupiedMax[axis]));
      reaches3 = _mm_and_ps(reaches3, overlap);
      // Inside the clear box on this axis.
      const __m128 inside =
          _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(clearMinColumns[axis] + i), sweptLo),
                     _mm_cmple_ps(sweptHi, _mm_loadu_ps(clearMaxColumns[axis] + i)));
      clear3 = _mm_and_ps(clear3, inside);
      if (endStep) _mm_storeu_ps(nextColumns[axis] + i, center);
    }
    const __m128 enabled =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&body_enabled_[i])));
    const __m128 listed = _mm_and_ps(enabled, _mm_or_ps(listAll, _mm_andnot_ps(clear3, reaches3)));
    const int mask = _mm_movemask_ps(listed);
    listedBodies |= static_cast<uint64_t>(mask) << (i - begin);
  }
#endif
  for (; i < end; ++i) {
    listedBodies |= static_cast<uint64_t>(FindCandidate(i, occupied)) << (i - begin);
  }
  return listedBodies;
}

void PhysicsScene::FindTouchingPairs() {
  scratch_.clear();
  CheckClearBoxes();
  const Aabb occupied = others_.OccupiedBounds();
  for (size_t begin = 0; begin < bodies_.size(); begin += kCandidateBlock) {
    const size_t end = std::min(begin + kCandidateBlock, bodies_.size());
    for (uint64_t listed = FindCandidates(begin, end, occupied); listed != 0;
         listed &= listed - 1) {
      TestCandidate(static_cast<uint32_t>(begin + static_cast<size_t>(std::countr_zero(listed))));
    }
  }
  std::sort(scratch_.begin(), scratch_.end());
}

void PhysicsScene::CheckClearBoxes() {
  if (others_.ContentVersion() == clear_boxes_version_) return;
  for (size_t i = 0; i < bodies_.size(); ++i) ForgetClearBox(i);
  clear_boxes_version_ = others_.ContentVersion();
}

void PhysicsScene::TestCandidate(uint32_t i) {
  // The grids hold only enabled proxies (PlaceInGrids ran first, nothing changes them since)
  // and visit only those whose swept bounds overlap the body's.
#if defined(MS_PHYSICS_LANES)
  const BodySweepLanes sweep = SweepOfBodyLanes(i);
  Vec3 motion;
  lanes::Store(motion, sweep.motion);
  bool met = false;
  const auto test = [this, i, motion, &met](uint32_t other) {
    met = true;
    TestPair(i, motion, other);
  };
  others_.Query(sweep.sweptMin, sweep.sweptMax, body_known_regions_[i], test);
  Aabb swept;
  lanes::Store(swept.min, sweep.sweptMin);
  lanes::Store(swept.max, sweep.sweptMax);
#else
  const BodySweep sweep = SweepOfBody(i);
  const Vec3 motion = sweep.motion;
  bool met = false;
  const auto test = [this, i, motion, &met](uint32_t other) {
    met = true;
    TestPair(i, motion, other);
  };
  others_.Query(sweep.swept, body_known_regions_[i], test);
  const Aabb swept = sweep.swept;
#endif
  if (!options_.bodyBodyPairs) {
    // With body pairs every body is listed anyway: no clear box is kept. Nor for a body that
    // crosses a good part of a cell in a Step: it would not stay inside one.
    const float reachInAStep = 0.25f * options_.cellSize;
    if (met || glm::dot(motion, motion) > reachInAStep * reachInAStep) {
      ForgetClearBox(i);
    } else {
      const Aabb clear = others_.ClearBoxAround(swept, body_known_regions_[i]);
      body_clear_min_.Set(i, clear.min);
      body_clear_max_.Set(i, clear.max);
    }
    return;
  }
  const uint64_t serial = body_shapes_[i].serial;
  body_grid_.Query(swept, [this, i, motion, serial](uint32_t other) {
    // Each pair of bodies is tested once, from the side created first.
    if (serial < proxies_[other].serial) TestPair(i, motion, other);
  });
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
    for (size_t i = 0; i < bodies_.size(); ++i) SetBodyPreviousCenter(i, BodyCenter(i));
  } else {
    current_previous_ ^= 1;  // FindCandidates wrote the centres there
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
