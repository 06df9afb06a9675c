#pragma once
// A uniform grid over world space, hashed so that only occupied cells cost memory. Items are
// small integers (the physics scene's proxy slots) placed by their bounds; a query visits,
// once each, the items whose bounds overlap the query's.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/aabb.h"
#include "engine/physics/cell_table.h"
#include "engine/physics/lanes.h"

namespace engine {

class SpatialGrid {
 public:
  // An item or a query covering more cells than this is not spread over cells: such items sit
  // in one list that every query looks through, and such queries look through every item.
  static constexpr int64_t kMaxCellsPerEntry = 4096;

  explicit SpatialGrid(float cellSize);

  // Puts `item` at `bounds`, moving it if it is already placed. Its cells are only rewritten
  // when they change, so a still item is never re-inserted.
  void Place(uint32_t item, const Aabb& bounds);
  void Remove(uint32_t item);
  bool Contains(uint32_t item) const;
  size_t ItemCount() const { return placed_.size(); }

  // Calls visit(item) once for each placed item whose bounds overlap `bounds`. Do not place or
  // remove items from inside `visit`.
  template <typename Visit>
  void Query(const Aabb& bounds, Visit&& visit);

  // A box of space and the few items whose cells it lies in, valid while the grid's cells
  // stay as they were. A caller that queries again and again near the same place (a moving
  // body) keeps one: a query inside it only tests those items' bounds, without a cell look-up.
  struct KnownRegion {
    static constexpr int kMaxItems = 4;
    Aabb box;
    uint64_t version = 0;  // the grid's version when the region was read; 0 is never one
    int32_t itemCount = 0;
    std::array<uint32_t, kMaxItems> items{};
  };
  // Query, remembering in `known` the region it read (or forgetting it when the region holds
  // more items than a KnownRegion keeps).
  template <typename Visit>
  void Query(const Aabb& bounds, KnownRegion& known, Visit&& visit);
#if defined(MS_PHYSICS_LANES)
  // The same with the bounds in four lanes (min and max, the fourth lane unused): the test
  // of a region still known, and of its few items, stays in registers.
  template <typename Visit>
  void Query(__m128 min, __m128 max, KnownRegion& known, Visit&& visit) {
    if (occupied_stale_) Reoccupy();
    // Overlaps(occupied_, bounds), lane by lane: clear of every item, nothing to visit.
    if ((lanes::LessEqual3(lanes::Load(occupied_.min), max) &
         lanes::LessEqual3(min, lanes::Load(occupied_.max))) != 0x7) {
      return;
    }
    const bool inside = (lanes::LessEqual3(lanes::Load(known.box.min), min) &
                         lanes::LessEqual3(max, lanes::Load(known.box.max))) == 0x7 &&
                        known.version == version_;
    if (inside) {
      for (int32_t i = 0; i < known.itemCount; ++i) {
        const uint32_t item = known.items[static_cast<size_t>(i)];
        const Aabb& other = candidates_[item].bounds;
        // Overlaps(other, bounds), lane by lane.
        if ((lanes::LessEqual3(lanes::Load(other.min), max) &
             lanes::LessEqual3(min, lanes::Load(other.max))) == 0x7) {
          visit(item);
        }
      }
      return;
    }
    Aabb bounds;
    lanes::Store(bounds.min, min);
    lanes::Store(bounds.max, max);
    Query(bounds, known, visit);
  }
#endif

 private:
  struct CellRange {
    int32_t lo[3] = {0, 0, 0};
    int32_t hi[3] = {0, 0, 0};
    friend bool operator==(const CellRange&, const CellRange&) = default;
  };
  struct Placement {
    CellRange range;
    bool placed = false;
    bool oversized = false;
    uint32_t indexInPlaced = 0;     // position in placed_
    uint32_t indexInOversized = 0;  // position in oversized_ when oversized
  };
  // What a query reads for each item met, kept small and together.
  struct Candidate {
    Aabb bounds;
    uint32_t stamp = 0;
  };

  CellRange RangeOf(const Aabb& bounds) const;
  static int64_t CellCount(const CellRange& range) {
    int64_t count = 1;
    for (int i = 0; i < 3; ++i) count *= static_cast<int64_t>(range.hi[i]) - range.lo[i] + 1;
    return count;
  }
  static uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    constexpr uint64_t kMask = (uint64_t{1} << 21) - 1;
    return ((static_cast<uint64_t>(x) & kMask) << 42) | ((static_cast<uint64_t>(y) & kMask) << 21) |
           (static_cast<uint64_t>(z) & kMask);
  }
  // Visits, once each, the items of the range's cells that overlap `bounds`. Every item of
  // those cells is also listed in `seen`, while there is room (itemCount counts them all).
  template <typename Visit>
  void VisitCells(const CellRange& range, const Aabb& bounds, Visit& visit, KnownRegion& seen);
  // A box inside the range's cells, by a margin that covers the rounding of RangeOf; empty
  // (min > max) when the range reaches the clamped limits.
  Aabb InnerBox(const CellRange& range) const;
  void AddToCells(uint32_t item, const CellRange& range);
  void RemoveFromCells(uint32_t item, const CellRange& range);
  void NextQueryStamp();
  // Recomputes occupied_ from every placed item.
  void Reoccupy();

  float cell_size_ = 1.0f;
  float inverse_cell_size_ = 1.0f;
  // Changes whenever any cell gains or loses an item, or an oversized item comes or goes.
  uint64_t version_ = 1;
  CellTable cell_index_;  // cell key -> index into cell_items_
  std::vector<std::vector<uint32_t>> cell_items_;
  std::vector<uint32_t> free_cells_;   // indices of cell_items_ not in use
  std::vector<Placement> placements_;  // indexed by item
  std::vector<Candidate> candidates_;  // indexed by item
  std::vector<uint32_t> placed_;       // every placed item, unordered
  std::vector<uint32_t> oversized_;
  // The box around every placed item's bounds (empty, min > max, when there is none): a
  // query clear of it meets nothing. Recomputed at the first query after items were placed
  // or removed. Items are only ever met by their bounds overlapping a query's, so no item
  // that a query would visit lies outside it.
  Aabb occupied_{Vec3(INFINITY), Vec3(-INFINITY)};
  bool occupied_stale_ = false;
  // Each query stamps the items it meets, so an item in several cells is visited once.
  uint32_t query_stamp_ = 0;
};

template <typename Visit>
void SpatialGrid::Query(const Aabb& bounds, Visit&& visit) {
  const CellRange range = RangeOf(bounds);
  if (CellCount(range) > kMaxCellsPerEntry) {
    for (const uint32_t item : placed_) {
      if (Overlaps(candidates_[item].bounds, bounds)) visit(item);
    }
    return;
  }
  // Oversized items are in no cell, so they cannot be met twice.
  for (const uint32_t item : oversized_) {
    if (Overlaps(candidates_[item].bounds, bounds)) visit(item);
  }
  KnownRegion unused;
  VisitCells(range, bounds, visit, unused);
}

template <typename Visit>
void SpatialGrid::Query(const Aabb& bounds, KnownRegion& known, Visit&& visit) {
  if (occupied_stale_) Reoccupy();
  if (!Overlaps(occupied_, bounds)) return;  // clear of every item (most of a swarm)
  // One branch for the whole test: each compare is as likely as the next to fail.
  const bool inside = (known.box.min.x <= bounds.min.x) & (known.box.min.y <= bounds.min.y) &
                      (known.box.min.z <= bounds.min.z) & (bounds.max.x <= known.box.max.x) &
                      (bounds.max.y <= known.box.max.y) & (bounds.max.z <= known.box.max.z) &
                      (known.version == version_);
  if (inside) {
    // Every item that can overlap `bounds` is in a cell of the region, so in the list.
    for (int32_t i = 0; i < known.itemCount; ++i) {
      const uint32_t item = known.items[static_cast<size_t>(i)];
      if (Overlaps(candidates_[item].bounds, bounds)) visit(item);
    }
    return;
  }
  known.version = 0;
  const CellRange range = RangeOf(bounds);
  if (CellCount(range) > kMaxCellsPerEntry || !oversized_.empty()) {
    Query(bounds, visit);  // oversized items are in no cell: nothing to remember
    return;
  }
  known.itemCount = 0;
  VisitCells(range, bounds, visit, known);
  // A query spanning more than a cell on an axis (a long sweep) will not fit its region
  // again soon: not worth the box.
  if (known.itemCount > KnownRegion::kMaxItems || range.hi[0] - range.lo[0] > 1 ||
      range.hi[1] - range.lo[1] > 1 || range.hi[2] - range.lo[2] > 1) {
    return;
  }
  known.box = InnerBox(range);
  if (known.box.min.x <= known.box.max.x) known.version = version_;
}

template <typename Visit>
void SpatialGrid::VisitCells(const CellRange& range, const Aabb& bounds, Visit& visit,
                             KnownRegion& seen) {
  const auto note = [&seen](uint32_t item) {
    if (seen.itemCount < KnownRegion::kMaxItems) {
      seen.items[static_cast<size_t>(seen.itemCount)] = item;
    }
    ++seen.itemCount;
  };
  if (cell_index_.Empty()) return;
  if (range.lo[0] == range.hi[0] && range.lo[1] == range.hi[1] && range.lo[2] == range.hi[2]) {
    // One cell lists each item once: no stamps needed (most queries of small moving shapes).
    const uint32_t cell = cell_index_.Find(CellKey(range.lo[0], range.lo[1], range.lo[2]));
    if (cell == CellTable::kNotFound) return;
    for (const uint32_t item : cell_items_[cell]) {
      note(item);
      if (Overlaps(candidates_[item].bounds, bounds)) visit(item);
    }
    return;
  }
  NextQueryStamp();
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const uint32_t cell = cell_index_.Find(CellKey(x, y, z));
        if (cell == CellTable::kNotFound) continue;
        for (const uint32_t item : cell_items_[cell]) {
          Candidate& candidate = candidates_[item];
          if (candidate.stamp == query_stamp_) continue;
          candidate.stamp = query_stamp_;
          note(item);
          if (Overlaps(candidate.bounds, bounds)) visit(item);
        }
      }
    }
  }
}

}  // namespace engine
