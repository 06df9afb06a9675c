#include "engine/physics/spatial_grid.h"

#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Cell coordinates are clamped to 21 bits each so that three fit one key. Clamping both the
// items and the queries the same way keeps every overlap, it only merges far-away cells.
constexpr int32_t kCellCoordinateLimit = (1 << 20) - 1;

// floor(v * inverseCellSize), clamped; NaN gives the lower limit. Without branches: the two
// selects compile to min/max instructions, within the limits the truncation is exact, and one
// compare turns it into the floor.
[[maybe_unused]] inline int32_t CellCoordinate(float v, float inverseCellSize) {
  constexpr float kLimit = static_cast<float>(kCellCoordinateLimit);
  float cell = v * inverseCellSize;
  cell = cell > -kLimit ? cell : -kLimit;  // NaN fails the test
  cell = cell < kLimit ? cell : kLimit;
  const auto truncated = static_cast<int32_t>(cell);
  return truncated - static_cast<int32_t>(cell < static_cast<float>(truncated));
}

void RemoveFromList(std::vector<uint32_t>& list, uint32_t item) {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return;
  *found = list.back();
  list.pop_back();
}

}  // namespace

SpatialGrid::SpatialGrid(float cellSize)
    : cell_size_(std::isfinite(cellSize) && cellSize > 0.0f ? cellSize : 1.0f),
      inverse_cell_size_(1.0f / cell_size_) {}

Aabb SpatialGrid::InnerBox(const CellRange& range) const {
  // v * inverseCellSize is off by a few float roundings, each under 2^-24 of the cell
  // coordinate, and so is the box's corner times cellSize. A box that keeps 2^-19 of the
  // largest coordinate (and a little more) from the range's faces therefore maps into the
  // range, however RangeOf rounds.
  Aabb box{Vec3(1.0f), Vec3(-1.0f)};  // empty
  for (int i = 0; i < 3; ++i) {
    if (range.lo[i] <= -kCellCoordinateLimit || range.hi[i] >= kCellCoordinateLimit) return box;
  }
  for (int i = 0; i < 3; ++i) {
    const auto largest = static_cast<float>(std::max(std::abs(range.lo[i]), std::abs(range.hi[i])));
    const float margin = (largest + 1.0f) * (1.0f / static_cast<float>(1 << 19));
    box.min[i] = (static_cast<float>(range.lo[i]) + margin) * cell_size_;
    box.max[i] = (static_cast<float>(range.hi[i]) + 1.0f - margin) * cell_size_;
  }
  return box;
}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& bounds) const {
  // The floor is monotonic, so hi >= lo whenever max >= min; NaN bounds clamp to the limits.
  CellRange range;
#if defined(__SSE2__)
  // The same arithmetic as CellCoordinate, four lanes at once (the fourth unused).
  const __m128 inverse = _mm_set1_ps(inverse_cell_size_);
  const __m128 upper = _mm_set1_ps(static_cast<float>(kCellCoordinateLimit));
  const __m128 lower = _mm_set1_ps(-static_cast<float>(kCellCoordinateLimit));
  const auto floorOf = [&](Vec3 v) {
    __m128 cell = _mm_mul_ps(_mm_setr_ps(v.x, v.y, v.z, 0.0f), inverse);
    cell = _mm_min_ps(_mm_max_ps(cell, lower), upper);  // max_ps gives `lower` for NaN
    const __m128i truncated = _mm_cvttps_epi32(cell);
    // The compare is all ones (-1) in each lane where truncation rounded up.
    const __m128i roundedUp = _mm_castps_si128(_mm_cmplt_ps(cell, _mm_cvtepi32_ps(truncated)));
    return _mm_add_epi32(truncated, roundedUp);
  };
  alignas(16) int32_t lo[4];
  alignas(16) int32_t hi[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lo), floorOf(bounds.min));
  _mm_store_si128(reinterpret_cast<__m128i*>(hi), floorOf(bounds.max));
  for (int i = 0; i < 3; ++i) {
    range.lo[i] = lo[i];
    range.hi[i] = std::max(lo[i], hi[i]);
  }
#else
  for (int i = 0; i < 3; ++i) {
    range.lo[i] = CellCoordinate(bounds.min[i], inverse_cell_size_);
    range.hi[i] = std::max(range.lo[i], CellCoordinate(bounds.max[i], inverse_cell_size_));
  }
#endif
  return range;
}

void SpatialGrid::AddToCells(uint32_t item, const CellRange& range) {
  ++version_;
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const uint32_t fresh =
            free_cells_.empty() ? static_cast<uint32_t>(cell_items_.size()) : free_cells_.back();
        const uint32_t cell = cell_index_.FindOrInsert(CellKey(x, y, z), fresh);
        if (cell == fresh) {
          if (free_cells_.empty()) {
            cell_items_.emplace_back();
            // Room for every cell to be freed at once: emptying cells never allocates.
            free_cells_.reserve(cell_items_.capacity());
          } else {
            free_cells_.pop_back();
          }
        }
        cell_items_[cell].push_back(item);
      }
    }
  }
}

void SpatialGrid::RemoveFromCells(uint32_t item, const CellRange& range) {
  ++version_;
  for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
    for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
      for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
        const uint64_t key = CellKey(x, y, z);
        const uint32_t cell = cell_index_.Find(key);
        if (cell == CellTable::kNotFound) continue;
        RemoveFromList(cell_items_[cell], item);
        if (!cell_items_[cell].empty()) continue;
        cell_index_.Erase(key);
        free_cells_.push_back(cell);
      }
    }
  }
}

void SpatialGrid::Reoccupy() {
  Aabb box{Vec3(INFINITY), Vec3(-INFINITY)};
  for (const uint32_t item : placed_) box = Union(box, candidates_[item].bounds);
  occupied_ = box;
  occupied_stale_ = false;
}

void SpatialGrid::Place(uint32_t item, const Aabb& bounds) {
  occupied_stale_ = true;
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
    ++version_;
  } else {
    AddToCells(item, range);
  }
}

void SpatialGrid::Remove(uint32_t item) {
  if (!Contains(item)) return;
  occupied_stale_ = true;
  Placement& placement = placements_[item];
  if (placement.oversized) {
    const uint32_t moved = oversized_.back();
    oversized_[placement.indexInOversized] = moved;
    placements_[moved].indexInOversized = placement.indexInOversized;
    oversized_.pop_back();
    ++version_;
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
  if (++query_stamp_ != 0) return;
  // The stamp wrapped: clear the old ones so none matches by chance.
  for (Candidate& candidate : candidates_) candidate.stamp = 0;
  query_stamp_ = 1;
}

}  // namespace engine
