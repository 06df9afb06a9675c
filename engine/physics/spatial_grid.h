#pragma once
// A uniform grid over world space, hashed so that only occupied cells cost memory. Items are
// small integers (the physics scene's proxy slots) placed by their bounds; a query visits each
// item whose cells meet the query's cells once.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/aabb.h"

namespace engine {

class SpatialGrid {
 public:
  // An item or a query covering more cells than this is not spread over cells: such items sit
  // in one list that every query visits, and such queries visit every item.
  static constexpr int64_t kMaxCellsPerEntry = 4096;

  explicit SpatialGrid(float cellSize);

  // Puts `item` at `bounds`, moving it if it is already placed. Costs nothing when its cells
  // are unchanged, so a still item is never re-inserted.
  void Place(uint32_t item, const Aabb& bounds);
  void Remove(uint32_t item);
  bool Contains(uint32_t item) const;
  size_t ItemCount() const { return placed_.size(); }

  // Calls visit(item) once for each placed item whose cells meet the cells of `bounds`: a
  // superset of the items whose bounds overlap `bounds`. Do not place or remove items from
  // inside `visit`.
  template <typename Visit>
  void Query(const Aabb& bounds, Visit&& visit);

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

  CellRange RangeOf(const Aabb& bounds) const;
  static int64_t CellCount(const CellRange& range);
  static uint64_t CellKey(int32_t x, int32_t y, int32_t z);
  void AddToCells(uint32_t item, const CellRange& range);
  void RemoveFromCells(uint32_t item, const CellRange& range);
  static void RemoveFromList(std::vector<uint32_t>& list, uint32_t item);
  bool Stamp(uint32_t item);

  float inverseCellSize_ = 1.0f;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  std::vector<Placement> placements_;  // indexed by item
  std::vector<uint32_t> placed_;       // every placed item, unordered
  std::vector<uint32_t> oversized_;
  // Each query stamps the items it visits, so an item met in several cells is visited once.
  std::vector<uint32_t> stamps_;  // indexed by item
  uint32_t queryStamp_ = 0;
};

template <typename Visit>
void SpatialGrid::Query(const Aabb& bounds, Visit&& visit) {
  const CellRange range = RangeOf(bounds);
  if (CellCount(range) > kMaxCellsPerEntry) {
    for (const uint32_t item : placed_) visit(item);
    return;
  }
  // Oversized items are in no cell, so they cannot be met twice.
  for (const uint32_t item : oversized_) visit(item);
  if (cells_.empty()) return;
  if (++queryStamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    queryStamp_ = 1;
  }
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const auto cell = cells_.find(CellKey(x, y, z));
        if (cell == cells_.end()) continue;
        for (const uint32_t item : cell->second) {
          if (Stamp(item)) visit(item);
        }
      }
    }
  }
}

}  // namespace engine
