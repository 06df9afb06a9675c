#pragma once
// The physics core: colliders ("proxies") in world space, some of them belonging to moving
// bodies, and the entries of pairs that begin to touch. It knows nothing of scene objects;
// each proxy carries a userData value by which its owner finds the component behind it.
//
// One Step():
//   1. every enabled body proxy is swept from where it was at the previous Step to where it is
//      now, and tested against the other enabled proxies near it (a spatial grid);
//   2. the pairs that touch are sorted and compared with the previous Step's sorted set;
//   3. each pair that touches now and did not before gives one entry;
//   4. the entries are ordered by when along the Step each pair first touched.
// A pair therefore enters once and enters again only after a Step in which it did not touch.
//
// A steady Step allocates nothing: every list it fills keeps its capacity from Step to Step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/containers/handle_pool.h"
#include "engine/physics/convex_core.h"
#include "engine/physics/lanes.h"
#include "engine/physics/narrowphase.h"
#include "engine/physics/proxy_id.h"
#include "engine/physics/shapes.h"
#include "engine/physics/spatial_grid.h"

namespace engine {

struct ProxyDesc {
  Shape shape = ShapeSphere{};
  bool trigger = false;  // a trigger reports entries but no contact; otherwise solid
  bool enabled = true;   // a disabled proxy takes no part in any pair
  bool body = false;     // belongs to a moving body: only pairs with a body proxy are tested
  uint64_t userData = 0;
};

struct PhysicsSceneOptions {
  // Pairs of two body proxies. Off by default: a swarm's members overlap each other all the
  // time and nothing needs to hear about it.
  bool bodyBodyPairs = false;
  // Edge of the broadphase's cells; about the size of the largest common moving shape plus
  // its motion in one step. Not finite or not positive means the default.
  float cellSize = 4.0f;
};

struct ContactEvent {
  ProxyId a;  // the body side; when both are bodies, the one created first
  ProxyId b;
  // Copies, so that an entry can still be delivered after its proxy has been destroyed.
  uint64_t userDataA = 0;
  uint64_t userDataB = 0;
  bool trigger = false;  // either proxy is a trigger: a trigger entry, with no contact below
  // Solid entries only: points on b's surface where a first touched it along its motion, and
  // b's outward surface normal there (unit, pointing from b towards a).
  std::array<Vec3, kMaxContactPoints> points{};
  int pointCount = 0;
  Vec3 normal{0.0f};
  // When along the Step the pair first touched: 0 at its start (also for a pair that already
  // touched there), 1 at its end.
  float fraction = 0.0f;
};

class PhysicsScene {
 public:
  explicit PhysicsScene(const PhysicsSceneOptions& options = {});

  // Null when desc.shape is refused by ValidateShape (ask it for the reason). A new proxy is
  // not swept in its first Step: it appears where it is.
  ProxyId Create(const ProxyDesc& desc);
  // Forgets the proxy and its pairs at once. False for a null or stale id.
  bool Destroy(ProxyId id);
  bool IsValid(ProxyId id) const;

  // The proxy's current world shape. The next Step sweeps it by the straight move of its
  // centre (see ShapeCenter) since the previous Step; rotation within a step is not swept.
  // False, changing nothing, for a stale id or a shape ValidateShape refuses.
  bool SetShape(ProxyId id, const Shape& worldShape) {
    // The move of every swimmer every step (a sphere or capsule body) is written straight
    // into its packed state, here, where the caller's shape is seen whole.
    if (id.slot < body_keys_.size()) {
      const BodyKey key = body_keys_[id.slot];
      if (key.bodyIndexPlusOne != 0 && key.generation == id.generation) {
        const size_t index = key.bodyIndexPlusOne - 1;
        if (AssignRoundShape(body_motions_[index], body_shapes_[index], worldShape)) return true;
      }
    }
    return SetShapeOtherwise(id, worldShape);
  }
  // Like SetShape, but the next Step does not sweep: the proxy jumps there.
  bool Teleport(ProxyId id, const Shape& worldShape);
  // SetShape for a move alone: the proxy's shape, unchanged but for where it is, placed so that
  // its centre is `center`. Exactly SetShape with a sphere {center, radius}, a box {center,
  // half extents, rotation} or a capsule {center - h, center + h, radius}, where h is half the
  // capsule's axis (b - a) as last given whole (to Create, SetShape or Teleport): a capsule
  // keeps its length however often it is moved. False, changing nothing, for a stale id or a
  // place ValidateShape would refuse.
  bool MoveTo(ProxyId id, Vec3 center) {
    // The move of every swimmer every step, from its centre alone: no shape is built.
    if (id.slot < body_keys_.size()) {
      const BodyKey key = body_keys_[id.slot];
      if (key.bodyIndexPlusOne != 0 && key.generation == id.generation) {
        const size_t index = key.bodyIndexPlusOne - 1;
        if (PlaceRoundShape(body_motions_[index], body_shapes_[index], center)) return true;
      }
    }
    return MoveToOtherwise(id, center);
  }
  // Switching off forgets the proxy's pairs at once, so switching it on again while it still
  // touches something gives a new entry.
  bool SetEnabled(ProxyId id, bool enabled);
  // These keep the proxy's pairs; the next Step tests the pair under the new settings.
  bool SetTrigger(ProxyId id, bool trigger);
  bool SetBody(ProxyId id, bool body);
  bool SetUserData(ProxyId id, uint64_t userData);

  // The proxy's state, or nothing for a stale id.
  struct ProxyView {
    Shape shape;
    bool trigger = false;
    bool enabled = false;
    bool body = false;
    uint64_t userData = 0;
  };
  std::optional<ProxyView> Find(ProxyId id) const;

  // Whether the pair touched in the last Step and has not been forgotten since (order of the
  // two ids does not matter).
  bool Touching(ProxyId x, ProxyId y) const;
  size_t ProxyCount() const { return proxies_.LiveCount(); }

  // Computes the Step and returns all its entries in the order of their first contact along
  // the Step (`fraction`); entries that first touch at the same moment come in the order of
  // creation of the proxies: by when `a` was created, then by when `b` was created. The list
  // stays unchanged until the next Step, whatever the caller creates, changes or destroys
  // while delivering it.
  std::span<const ContactEvent> Step();

 private:
  // A proxy's record, by slot. The flags and ids a call resolves come first, in one line.
  // For a proxy that is not a body it also holds the geometry. A body's centre, previous
  // centre and core ends (kind, radius, p0, p1) live in its BodyMotion and BodyShape instead, and
  // only a box body keeps its axes and half extents (and rotation) here.
  // Its slot and generation (whether it is alive) are the handle pool's.
  struct Proxy {
    bool trigger = false;
    bool enabled = false;
    bool body = false;
    // Switched off since the last Step: the pairs it had then do not count as touching before.
    bool pairsForgotten = false;
    uint32_t indexInBodies = 0;
    // Creation order: never reused, so a pair of serials names one pair for ever.
    uint64_t serial = 0;
    uint64_t userData = 0;
    Aabb bounds;
    Vec3 center{0.0f};
    Vec3 previousCenter{0.0f};  // the centre at the previous Step
    // The shape is kept as its core (exactly: a sphere's centre and radius, a capsule's ends
    // and radius, a box's centre and half extents) and, for a box, the rotation as given.
    ConvexCore core;
    Vec3 halfAxis{0.0f};  // a capsule's (b - a) / 2, for MoveTo
    Quat boxRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // A body's state, in two arrays by position in bodies_ (structure of arrays), so that a
  // Step walks the bodies as contiguous runs. BodyMotion is what the broadphase reads for
  // every body; BodyShape what a pair test reads of the few near something. For a sphere
  // or capsule they hold the whole core; a box body keeps its axes and half extents (and
  // rotation) in its Proxy.
  // Each vector in 16 bytes of its own (the fourth lane unused, kept finite) for four-lane
  // arithmetic: whole 16-byte loads and stores.
  struct alignas(16) BodyMotion {
    Vec3 boundsMin{0.0f};
    float unused0 = 0.0f;
    Vec3 boundsMax{0.0f};
    float unused1 = 0.0f;
    Vec3 center{0.0f};
    float unused2 = 0.0f;
    Vec3 previousCenter{0.0f};
    float unused3 = 0.0f;
    Aabb Bounds() const { return Aabb{boundsMin, boundsMax}; }
    void SetBounds(const Aabb& bounds) {
      boundsMin = bounds.min;
      boundsMax = bounds.max;
    }
  };
  struct BodyShape {
    Vec3 p0{0.0f};
    Vec3 p1{0.0f};
    Vec3 halfAxis{0.0f};  // a capsule's (b - a) / 2, for MoveTo
    float radius = 0.0f;
    ConvexCore::Kind kind = ConvexCore::Kind::kPoint;
    uint32_t slot = 0;
    uint64_t serial = 0;
  };

  // By slot, what SetShape needs to find a body without reading its Proxy: the generation
  // and the position in bodies_ plus one (0: not a live body). Kept in step by UpdateKey.
  struct BodyKey {
    uint32_t generation = 0;
    uint32_t bodyIndexPlusOne = 0;
  };
  void UpdateKey(uint32_t slot);

  // A touching pair, ordered by the serials of its body side `a` and its other side `b`.
  struct Pair {
    uint64_t serialA = 0;
    uint64_t serialB = 0;
    uint32_t slotA = 0;
    uint32_t slotB = 0;
    Vec3 motion{0.0f};  // of a relative to b over the Step
    friend bool operator<(const Pair& x, const Pair& y) {
      return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
    }
  };

  Proxy* Resolve(ProxyId id);
  const Proxy* Resolve(ProxyId id) const;
  ProxyId IdOf(uint32_t slot) const { return ProxyId{slot, proxies_.GenerationOf(slot)}; }
  // False, changing nothing, for a shape ValidateShape refuses.
  static bool AssignShape(Proxy& proxy, const Shape& shape);
  // A body's move to a sphere or capsule: only its BodyMotion and BodyShape are written.
  // False, changing nothing, for a shape ValidateShape refuses or a box.
  static bool AssignRoundShape(BodyMotion& motion, BodyShape& shape, const Shape& given) {
    // The same values AssignShape gives a Proxy, read field by field: the caller has just
    // written the shape, and wide loads across its stores would wait for them.
    if (const auto* sphere = std::get_if<ShapeSphere>(&given)) {
      if (!IsUsable(*sphere)) return false;
      shape.kind = ConvexCore::Kind::kPoint;
      shape.radius = sphere->radius;
      shape.p0 = sphere->center;
      shape.p1 = sphere->center;
      motion.boundsMin = sphere->center - sphere->radius;
      motion.boundsMax = sphere->center + sphere->radius;
      motion.center = sphere->center;
      return true;
    }
    if (const auto* capsule = std::get_if<ShapeCapsule>(&given)) {
      if (!IsUsable(*capsule)) return false;
      shape.kind = ConvexCore::Kind::kSegment;
      shape.radius = capsule->radius;
      shape.halfAxis = 0.5f * (capsule->b - capsule->a);
      PlaceSegment(motion, shape, capsule->a, capsule->b);
      return true;
    }
    return false;
  }
  // A round body's ends, bounds and centre from its ends (its radius already set), in the
  // arithmetic AssignShape uses.
  static void PlaceSegment(BodyMotion& motion, BodyShape& shape, Vec3 a, Vec3 b) {
    shape.p0 = a;
    shape.p1 = b;
    motion.boundsMin = glm::min(a, b) - shape.radius;
    motion.boundsMax = glm::max(a, b) + shape.radius;
    motion.center = 0.5f * (a + b);
  }
  // MoveTo for a sphere or capsule body. False, changing nothing, for a box or a place
  // ValidateShape would refuse.
  static bool PlaceRoundShape(BodyMotion& motion, BodyShape& shape, Vec3 center) {
#if defined(MS_PHYSICS_LANES)
    // The same arithmetic lane by lane; the fourth lanes stay finite.
    const __m128 c = _mm_setr_ps(center.x, center.y, center.z, 0.0f);
    const __m128 radius = _mm_set1_ps(shape.radius);
    if (shape.kind == ConvexCore::Kind::kPoint) {
      if (!lanes::AllWithin(c, kMaxShapeCoordinate)) return false;
      shape.p0 = center;
      shape.p1 = center;
      _mm_store_ps(&motion.boundsMin.x, _mm_sub_ps(c, radius));
      _mm_store_ps(&motion.boundsMax.x, _mm_add_ps(c, radius));
      _mm_store_ps(&motion.center.x, c);
      return true;
    }
    if (shape.kind != ConvexCore::Kind::kSegment) return false;
    const __m128 halfAxis = lanes::Load(shape.halfAxis);
    const __m128 a = _mm_sub_ps(c, halfAxis);
    const __m128 b = _mm_add_ps(c, halfAxis);
    if (!lanes::AllWithin(a, kMaxShapeCoordinate) || !lanes::AllWithin(b, kMaxShapeCoordinate)) {
      return false;
    }
    lanes::Store(shape.p0, a);
    lanes::Store(shape.p1, b);
    // glm::min(a, b) is b < a ? b : a: min_ps(b, a); likewise for max.
    _mm_store_ps(&motion.boundsMin.x, _mm_sub_ps(_mm_min_ps(b, a), radius));
    _mm_store_ps(&motion.boundsMax.x, _mm_add_ps(_mm_max_ps(b, a), radius));
    _mm_store_ps(&motion.center.x, _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(a, b)));
    return true;
#else
    if (shape.kind == ConvexCore::Kind::kPoint) {
      if (!shape_checks::IsUsablePoint(center)) return false;
      shape.p0 = center;
      shape.p1 = center;
      motion.boundsMin = center - shape.radius;
      motion.boundsMax = center + shape.radius;
      motion.center = center;
      return true;
    }
    if (shape.kind != ConvexCore::Kind::kSegment) return false;
    const Vec3 a = center - shape.halfAxis;
    const Vec3 b = center + shape.halfAxis;
    if (!shape_checks::IsUsablePoint(a) || !shape_checks::IsUsablePoint(b)) return false;
    PlaceSegment(motion, shape, a, b);
    return true;
#endif
  }
  // SetShape for every other case: a refused shape or id, a box body, a proxy not a body.
  bool SetShapeOtherwise(ProxyId id, const Shape& worldShape);
  // MoveTo likewise: a refused place or id, a box body, a proxy not a body.
  bool MoveToOtherwise(ProxyId id, Vec3 center);
  // The proxy's whole core (sweep zero), its centre, previous centre and bounds, wherever
  // they are kept.
  ConvexCore CoreOf(uint32_t slot) const;
  Vec3 CenterOf(uint32_t slot) const;
  Vec3 PreviousCenterOf(uint32_t slot) const;
  Aabb BoundsOf(uint32_t slot) const;
  Shape ShapeOf(uint32_t slot) const;
  void MarkPending(uint32_t slot);
  // Room in every list a Step fills for `slots` proxies (and a crowd's worth of pairs), so
  // that Steps allocate only when the proxies outgrow their table, not when a crowd first
  // touches something.
  void ReserveForSlots(size_t slots);
  static constexpr size_t kPairsPerSlotReserved = 2;
  // Moving a proxy's geometry between its Proxy record and the bodies' arrays.
  void AddBody(uint32_t slot);
  void RemoveBody(uint32_t slot);
  bool TouchedBefore(const Pair& pair, std::vector<Pair>::const_iterator& previous) const;
  void OrderEntries();
  void PlaceInGrids();
  // The body at `index` of bodies_ against the proxy in `otherSlot`; `motion` is the body's
  // own over the Step.
  void TestPair(size_t index, Vec3 motion, uint32_t otherSlot);
  void FindTouchingPairs();
  void MakeEntries();
  void FinishStep();

  PhysicsSceneOptions options_;
  HandlePool<Proxy> proxies_;       // slot 0 is never used, so a zero id is null
  std::vector<BodyKey> body_keys_;  // by slot, as proxies_
  // By slot: listed in pending_. A destroyed proxy's slot stays listed (and marked) until the
  // next Step, also when it is reused meanwhile, so destroying needs no search and a slot is
  // never listed twice.
  std::vector<uint8_t> pending_marks_;
  uint64_t next_serial_ = 1;
  std::vector<uint32_t> bodies_;          // slots of every live body proxy, unordered
  std::vector<BodyMotion> body_motions_;  // by position in bodies_
  std::vector<BodyShape> body_shapes_;    // by position in bodies_
  std::vector<uint8_t> body_enabled_;     // by position in bodies_
  // Per entry of bodies_: the region of the grid of volumes that body last read, so that a
  // body swimming through open water or past a volume costs a box test (and that volume's
  // bounds test) per Step.
  std::vector<SpatialGrid::KnownRegion> body_known_regions_;
  // Slots whose grid placement may have to change at the next Step: proxies that are not
  // bodies and moved, and every proxy created, switched or changed between body and not.
  // Moving bodies are not listed: every Step visits all of them anyway.
  std::vector<uint32_t> pending_;
  SpatialGrid others_;          // enabled proxies that are not bodies
  SpatialGrid body_grid_;       // enabled body proxies, only with bodyBodyPairs
  std::vector<Pair> touching_;  // the last Step's pairs, sorted
  std::vector<Pair> scratch_;   // this Step's pairs while they are found
  std::vector<ContactEvent> events_;
  // OrderEntries' buffers: (fraction, position in events_) and the entries being reordered.
  std::vector<std::pair<float, uint32_t>> entry_order_;
  std::vector<ContactEvent> unordered_;
};

}  // namespace engine
