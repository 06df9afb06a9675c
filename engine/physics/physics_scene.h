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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/containers/handle_pool.h"
#include "engine/physics/body_state.h"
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
      if (key.roundBodyPlusOne != 0 && key.generation == id.generation) {
        if (AssignRoundShape(key.roundBodyPlusOne - 1, worldShape)) return true;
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
      if (key.roundBodyPlusOne != 0 && key.generation == id.generation) {
        if (PlaceRoundBody(key.roundBodyPlusOne - 1, center)) return true;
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
  // For a proxy that is not a body it also holds the geometry. A body's geometry lives in the
  // bodies' arrays instead (see body_state.h), and only a box body keeps its axes and half
  // extents (and rotation) here.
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

  // A body's state is spread over arrays by position in bodies_ (structure of arrays), so that
  // a move and a Step each stream through only what they use: a move by the centre reads the
  // body's Reach and writes its Place; a Step reads Place, Reach, previous centre and the
  // flags of every body, and BodyShape only for a body placed whole or near something.
  // What a body keeps beside its Place when its ends are kept (body_state::Place::endsKept),
  // and what a pair test reads of it.
  struct BodyShape {
    Vec3 p0{0.0f};  // the ends as given, when kept
    Vec3 p1{0.0f};
    Aabb bounds;  // when the ends are kept
    ConvexCore::Kind kind = ConvexCore::Kind::kPoint;
    uint32_t slot = 0;
    uint64_t serial = 0;
  };

  // By slot, what MoveTo and SetShape need to find a sphere or capsule body without reading
  // its Proxy: the generation and the position in bodies_ plus one (0: not a live sphere or
  // capsule body). Kept in step by UpdateKey.
  struct BodyKey {
    uint32_t generation = 0;
    uint32_t roundBodyPlusOne = 0;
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
  // A body's new shape when it is a sphere or capsule: only the bodies' arrays are written.
  // False, changing nothing, for a shape ValidateShape refuses or a box.
  bool AssignRoundShape(size_t index, const Shape& given) {
    // The same values AssignShape gives a Proxy, read field by field: the caller has just
    // written the shape, and wide loads across its stores would wait for them.
    if (const auto* sphere = std::get_if<ShapeSphere>(&given)) {
      if (!IsUsable(*sphere)) return false;
      // A sphere placed whole is one placed by its centre.
      body_places_[index] = body_state::Place{sphere->center, 0.0f};
      body_reaches_[index] = body_state::Reach{Vec3(0.0f), sphere->radius};
      SetRoundKind(index, ConvexCore::Kind::kPoint);
      return true;
    }
    if (const auto* capsule = std::get_if<ShapeCapsule>(&given)) {
      if (!IsUsable(*capsule)) return false;
      const float radius = capsule->radius;
      BodyShape& shape = body_shapes_[index];
      shape.p0 = capsule->a;
      shape.p1 = capsule->b;
      shape.bounds = Aabb{glm::min(capsule->a, capsule->b) - radius,
                          glm::max(capsule->a, capsule->b) + radius};
      body_places_[index] = body_state::Place{0.5f * (capsule->a + capsule->b), 1.0f};
      body_reaches_[index] = body_state::Reach{0.5f * (capsule->b - capsule->a), radius};
      SetRoundKind(index, ConvexCore::Kind::kSegment);
      return true;
    }
    return false;
  }
  void SetRoundKind(size_t index, ConvexCore::Kind kind) {
    body_shapes_[index].kind = kind;
    body_capsules_[index] = kind == ConvexCore::Kind::kSegment ? kAllLanes : 0;
  }
  // MoveTo for a sphere or capsule body: its Place alone is written. False, changing nothing,
  // for a place ValidateShape would refuse.
  bool PlaceRoundBody(size_t index, Vec3 center) {
    // A sphere's half axis is zero, so its ends are checked as its centre.
#if defined(MS_PHYSICS_LANES)
    const __m128 c = _mm_setr_ps(center.x, center.y, center.z, 0.0f);
    const __m128 halfAxis = _mm_load_ps(&body_reaches_[index].halfAxis.x);  // and the radius
    // The farther end's coordinate is |c| + |h| exactly as rounded (for c and h of one sign
    // it is |c + h|, otherwise |c - h|, and the other end's is no larger): one test for both
    // ends, NaN failing it.
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 farther = _mm_add_ps(_mm_andnot_ps(sign, c), _mm_andnot_ps(sign, halfAxis));
    if (!lanes::AllAtMost3(farther, kMaxShapeCoordinate)) return false;
    _mm_store_ps(&body_places_[index].point.x, c);  // the fourth lane: endsKept = 0
#else
    const Vec3 halfAxis = body_reaches_[index].halfAxis;
    if (!shape_checks::IsUsablePoint(center - halfAxis) ||
        !shape_checks::IsUsablePoint(center + halfAxis)) {
      return false;
    }
    body_places_[index] = body_state::Place{center, 0.0f};
#endif
    return true;
  }
  // SetShape for every other case: a refused shape or id, a box body, a proxy not a body.
  bool SetShapeOtherwise(ProxyId id, const Shape& worldShape);
  // MoveTo likewise: a refused place or id, a box body, a proxy not a body.
  bool MoveToOtherwise(ProxyId id, Vec3 center);
  // A body's ends, centre and bounds, whichever way it was placed.
  body_state::Ends BodyEnds(size_t index) const;
  Vec3 BodyCenter(size_t index) const;
  Aabb BodyBounds(size_t index) const;
  // The centre a body had at the previous Step.
  Vec3 BodyPreviousCenter(size_t index) const {
    return body_previous_centers_[current_previous_].Get(index);
  }
  void SetBodyPreviousCenter(size_t index, Vec3 center) {
    body_previous_centers_[current_previous_].Set(index, center);
  }
  // A body's swept bounds over the Step and its motion, from its state as the Step began.
  struct BodySweep {
    Aabb swept;
    Vec3 center{0.0f};
    Vec3 motion{0.0f};
  };
  BodySweep SweepOfBody(size_t index) const;
#if defined(MS_PHYSICS_LANES)
  // The same in four lanes each (the fourth unused): swept bounds, centre and motion.
  struct BodySweepLanes {
    __m128 sweptMin;
    __m128 sweptMax;
    __m128 center;
    __m128 motion;
  };
  BodySweepLanes SweepOfBodyLanes(size_t index) const;
#endif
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
  // Bounds over the move from the previous centre to the centre.
  Aabb SweptBoundsOf(uint32_t slot) const {
    return SweptBy(BoundsOf(slot), PreviousCenterOf(slot) - CenterOf(slot));
  }
  bool TouchedBefore(const Pair& pair, std::vector<Pair>::const_iterator& previous) const;
  void OrderEntries();
  void PlaceInGrids();
  // The body at `index` of bodies_ against the proxy in `otherSlot`; `motion` is the body's
  // own over the Step.
  void TestPair(size_t index, Vec3 motion, uint32_t otherSlot);
  // Bodies are taken in blocks: one pass over a block lists those that may touch something (bit
  // i - begin of the answer for body i), then those are tested while the block's state is
  // still in the cache. Without body pairs the pass also writes each body's centre as the
  // previous centre of the next Step (in the other of body_previous_centers_). A multiple of
  // four, at most the bits of the answer.
  static constexpr size_t kCandidateBlock = 64;
  uint64_t FindCandidates(size_t begin, size_t end, const Aabb& occupied);
  // FindCandidates for one body, whatever its state: whether it is listed.
  bool FindCandidate(size_t index, const Aabb& occupied);
  // A listed body against what its swept bounds meet.
  void TestCandidate(uint32_t index);
  // Forgets every body's clear box when the volumes' grid has changed since they were found.
  void CheckClearBoxes();
  void ForgetClearBox(size_t index) {
    body_clear_min_.Set(index, Vec3(INFINITY));
    body_clear_max_.Set(index, Vec3(-INFINITY));
  }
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
  // By position in bodies_, which lists the slots of every live body proxy, unordered.
  std::vector<uint32_t> bodies_;
  std::vector<body_state::Place> body_places_;
  std::vector<body_state::Reach> body_reaches_;
  // The centres at the previous Step, in body_previous_centers_[current_previous_]. A Step
  // reads those and writes the next Step's into the other, then switches.
  std::array<body_state::PointColumns, 2> body_previous_centers_;
  uint32_t current_previous_ = 0;
  std::vector<BodyShape> body_shapes_;
  // Lane masks (all bits set or none), four bodies to a load.
  static constexpr int32_t kAllLanes = -1;
  std::vector<int32_t> body_enabled_;
  std::vector<int32_t> body_capsules_;  // how a Place gives the centre
  // By position in bodies_: a box around the body's last swept bounds that no volume's bounds
  // overlap (empty, min > max, when unknown), valid while the volumes' grid stays at
  // clear_boxes_version_. A body whose swept bounds stay inside it meets nothing: most of
  // those near the volumes but between them.
  body_state::PointColumns body_clear_min_;
  body_state::PointColumns body_clear_max_;
  uint64_t clear_boxes_version_ = 0;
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
