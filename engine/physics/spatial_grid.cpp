#include "engine/physics/spatial_grid.h"

#include <cmath>

namespace engine {
namespace {

// Cell coordinates are clamped to 21 bits each so that three fit one key. Clamping both the
// items and the queries the same way keeps every overlap, it only merges far-away cells.
constexpr int32_t kCellCoordinateLimit = (1 << 20) - 1;

int32_t CellCoordinate(float v, float inverseCellSize) {
  const float cell = v * inverseCellSize;
  constexpr float kLimit = static_cast<float>(kCellCoordinateLimit);
  if (!(cell > -kLimit)) return -kCellCoordinateLimit;  // also catches NaN
  if (cell >= kLimit) return kCellCoordinateLimit;
  // Shifted to positive, truncation is the floor (without a branch that mispredicts along the
  // track's edges); double keeps the fraction exact.
  constexpr double kShift = 2.0 * (1 << 20);
  return static_cast<int32_t>(static_cast<double>(cell) + kShift) - static_cast<int32_t>(kShift);
}

void RemoveFromList(std::vector<uint32_t>& list, uint32_t item) {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return;
  *found = list.back();
  list.pop_back();
}

}  // namespace

SpatialGrid::SpatialGrid(float cellSize)
    : inverseCellSize_(std::isfinite(cellSize) && cellSize > 0.0f ? 1.0f / cellSize : 1.0f) {}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& bounds) const {
  CellRange range;
  for (int i = 0; i < 3; ++i) {
    range.lo[i] = CellCoordinate(bounds.min[i], inverseCellSize_);
    range.hi[i] = std::max(range.lo[i], CellCoordinate(bounds.max[i], inverseCellSize_));
  }
  return range;
}

int64_t SpatialGrid::CellCount(const CellRange& range) {
  int64_t count = 1;
  for (int i = 0; i < 3; ++i) count *= static_cast<int64_t>(range.hi[i]) - range.lo[i] + 1;
  return count;
}

uint64_t SpatialGrid::CellKey(int32_t x, int32_t y, int32_t z) {
  constexpr uint64_t kMask = (uint64_t{1} << 21) - 1;
  return ((static_cast<uint64_t>(x) & kMask) << 42) | ((static_cast<uint64_t>(y) & kMask) << 21) |
         (static_cast<uint64_t>(z) & kMask);
}

void SpatialGrid::AddToCells(uint32_t item, const CellRange& range) {
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const uint32_t fresh =
            freeCells_.empty() ? static_cast<uint32_t>(cellItems_.size()) : freeCells_.back();
        const uint32_t cell = cellIndex_.FindOrInsert(CellKey(x, y, z), fresh);
        if (cell == fresh) {
          if (freeCells_.empty()) {
            cellItems_.emplace_back();
          } else {
            freeCells_.pop_back();
          }
        }
        cellItems_[cell].push_back(item);
      }
    }
  }
}

void SpatialGrid::RemoveFromCells(uint32_t item, const CellRange& range) {
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const uint64_t key = CellKey(x, y, z);
        const uint32_t cell = cellIndex_.Find(key);
        if (cell == CellTable::kNotFound) continue;
        RemoveFromList(cellItems_[cell], item);
        if (!cellItems_[cell].empty()) continue;
        cellIndex_.Erase(key);
        freeCells_.push_back(cell);
      }
    }
  }
}

void SpatialGrid::Place(uint32_t item, const Aabb& bounds) {
  if (item >= placements_.size()) {
    placements_.resize(item + 1);
    candidates_.resize(item + 1);
  }
  candidates_[item].bounds = bounds;
  const CellRange range = RangeOf(bounds);
  const bool oversized = CellCount(range) > kMaxCellsPerEntry;
  Placement& placement = placements_[item];
  if (placement.placed && placement.oversized == oversized &&
      (oversized || placement.range == range)) {
    return;
  }
  if (placement.placed) Remove(item);
  placement.placed = true;
  placement.range = range;
  placement.oversized = oversized;
  placement.indexInPlaced = static_cast<uint32_t>(placed_.size());
  placed_.push_back(item);
  if (oversized) {
    placement.indexInOversized = static_cast<uint32_t>(oversized_.size());
    oversized_.push_back(item);
  } else {
    AddToCells(item, range);
  }
}

void SpatialGrid::Remove(uint32_t item) {
  if (!Contains(item)) return;
  Placement& placement = placements_[item];
  if (placement.oversized) {
    const uint32_t moved = oversized_.back();
    oversized_[placement.indexInOversized] = moved;
    placements_[moved].indexInOversized = placement.indexInOversized;
    oversized_.pop_back();
  } else {
    RemoveFromCells(item, placement.range);
  }
  const uint32_t moved = placed_.back();
  placed_[placement.indexInPlaced] = moved;
  placements_[moved].indexInPlaced = placement.indexInPlaced;
  placed_.pop_back();
  placement = Placement{};
}

bool SpatialGrid::Contains(uint32_t item) const {
  return item < placements_.size() && placements_[item].placed;
}

void SpatialGrid::NextQueryStamp() {
  if (++queryStamp_ != 0) return;
  // The stamp wrapped: clear the old ones so none matches by chance.
  for (Candidate& candidate : candidates_) candidate.stamp = 0;
  queryStamp_ = 1;
}

}  // namespace engine
