#include "engine/physics/spatial_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

std::vector<uint32_t> Found(SpatialGrid& grid, const Aabb& query) {
  std::vector<uint32_t> items;
  grid.Query(query, [&items](uint32_t item) { items.push_back(item); });
  std::sort(items.begin(), items.end());
  return items;
}

Aabb Around(Vec3 center, float half) {
  return Aabb{center - Vec3(half), center + Vec3(half)};
}

TEST(SpatialGrid, VisitsEachNearbyItemOnceAndSkipsFarOnes) {
  SpatialGrid grid(1.0f);
  grid.Place(1, Aabb{Vec3(-10, 0, 5), Vec3(10, 2, 5.1f)});     // a wide gate over many cells
  grid.Place(6, Aabb{Vec3(1.1f, 0, 0), Vec3(1.9f, 1, 0.9f)});  // shares a cell, misses the query
  grid.Place(2, Around(Vec3(0.5f, 0.5f, 0.5f), 0.2f));
  grid.Place(3, Around(Vec3(50, 0, 50), 0.2f));
  EXPECT_EQ(Found(grid, Aabb{Vec3(-3, 0, 0), Vec3(1.0f, 1, 6)}), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Found(grid, Around(Vec3(50, 0, 50), 0.1f)), (std::vector<uint32_t>{3}));
  EXPECT_TRUE(Found(grid, Around(Vec3(-40, 0, 0), 1.0f)).empty());
}

TEST(SpatialGrid, MovedAndRemovedItemsAreFoundOnlyWhereTheyAre) {
  SpatialGrid grid(2.0f);
  grid.Place(7, Around(Vec3(0), 0.5f));
  grid.Place(7, Around(Vec3(20, 0, 0), 0.5f));
  EXPECT_TRUE(Found(grid, Around(Vec3(0), 0.5f)).empty());
  EXPECT_EQ(Found(grid, Around(Vec3(20, 0, 0), 0.5f)), (std::vector<uint32_t>{7}));
  grid.Remove(7);
  grid.Remove(7);  // removing twice is harmless
  EXPECT_FALSE(grid.Contains(7));
  EXPECT_TRUE(Found(grid, Around(Vec3(20, 0, 0), 0.5f)).empty());
  EXPECT_EQ(grid.ItemCount(), 0u);
}

TEST(SpatialGrid, HugeItemsAndHugeQueriesStillMeet) {
  SpatialGrid grid(0.5f);
  const Aabb floor{Vec3(-100, -1, -100), Vec3(100, 0, 10000)};  // far more cells than allowed
  grid.Place(4, floor);
  grid.Place(5, Around(Vec3(3, 3, 3), 0.1f));
  EXPECT_EQ(Found(grid, Around(Vec3(0, -0.5f, 0), 0.1f)), (std::vector<uint32_t>{4}));
  EXPECT_EQ(Found(grid, Aabb{Vec3(-1000), Vec3(1000)}), (std::vector<uint32_t>{4, 5}));
  // Growing back to a small item leaves the oversized list.
  grid.Place(4, Around(Vec3(-3), 0.1f));
  EXPECT_TRUE(Found(grid, Around(Vec3(0, -0.5f, 0), 0.1f)).empty());
}

TEST(SpatialGrid, FindsExactlyTheOverlapsABruteForceFinds) {
  SpatialGrid grid(1.5f);
  std::vector<Aabb> boxes;
  uint32_t state = 99u;
  const auto next = [&state](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (uint32_t item = 0; item < 200; ++item) {
    const Vec3 center(next(-20, 20), next(-5, 5), next(-20, 20));
    const Vec3 half(next(0, 3), next(0, 3), next(0, 3));
    boxes.push_back(Aabb{center - half, center + half});
    grid.Place(item, boxes.back());
  }
  // Move some items a little (same cells, new bounds) and some far; remove a few.
  for (uint32_t item = 0; item < 200; item += 3) {
    const Vec3 shift = item % 2 == 0 ? Vec3(0.01f) : Vec3(next(-20, 20), 0, next(-20, 20));
    boxes[item] = Aabb{boxes[item].min + shift, boxes[item].max + shift};
    grid.Place(item, boxes[item]);
  }
  for (uint32_t item = 1; item < 200; item += 10) {
    grid.Remove(item);
    boxes[item] = Aabb{Vec3(1e9f), Vec3(1e9f)};  // overlaps no query
  }
  for (int q = 0; q < 100; ++q) {
    const Vec3 center(next(-20, 20), next(-5, 5), next(-20, 20));
    const Aabb query = Around(center, next(0, 2));
    std::vector<uint32_t> expected;
    for (uint32_t item = 0; item < boxes.size(); ++item) {
      if (Overlaps(query, boxes[item])) expected.push_back(item);
    }
    EXPECT_EQ(Found(grid, query), expected) << "query " << q;
  }
}

// Sparse items, and small queries drifting through them as moving bodies do, each keeping the
// region it last read; items come and go on the way, near the origin and far out.
// A query clear of every item is answered without a look at the cells; the box around the
// items must follow every item that comes, moves or goes.
TEST(SpatialGrid, QueriesFarFromEveryItemFollowItemsThatComeMoveAndGo) {
  SpatialGrid grid(4.0f);
  SpatialGrid::KnownRegion known;
  const Aabb far = Around(Vec3(100, 0, 0), 0.3f);
  const auto foundFar = [&]() {
    std::vector<uint32_t> items;
    grid.Query(far, known, [&items](uint32_t item) { items.push_back(item); });
    return items;
  };
  EXPECT_TRUE(foundFar().empty());  // an empty grid
  grid.Place(1, Around(Vec3(0), 0.5f));
  EXPECT_TRUE(foundFar().empty());
  grid.Place(2, Around(Vec3(100.5f, 0, 0), 0.3f));  // comes beside the query
  EXPECT_EQ(foundFar(), (std::vector<uint32_t>{2}));
  grid.Remove(2);
  EXPECT_TRUE(foundFar().empty());
  grid.Place(1, Around(Vec3(99.5f, 0, 0), 0.3f));  // moves there
  EXPECT_EQ(foundFar(), (std::vector<uint32_t>{1}));
  grid.Place(1, Around(Vec3(-50, 0, 0), 0.3f));  // and away again
  EXPECT_TRUE(foundFar().empty());
  EXPECT_EQ(Found(grid, Around(Vec3(-50, 0, 0), 0.1f)), (std::vector<uint32_t>{1}));
}

TEST(SpatialGrid, RememberedRegionsNeverHideAnItem) {
  for (const float offset : {0.0f, 3000.0f, -250000.0f}) {
    SpatialGrid grid(4.0f);
    std::vector<Aabb> boxes(40, Aabb{Vec3(1e9f), Vec3(1e9f)});
    uint32_t state = 7u;
    const auto next = [&state](float lo, float hi) {
      state = state * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const auto place = [&](uint32_t item) {
      const Vec3 center(next(-30, 30) + offset, next(0, 2), next(-30, 30) + offset);
      boxes[item] = Aabb{center - Vec3(0.4f), center + Vec3(0.4f)};
      grid.Place(item, boxes[item]);
    };
    for (uint32_t item = 0; item < 20; ++item) place(item);
    struct Mover {
      Vec3 at;
      Vec3 velocity;
      SpatialGrid::KnownRegion known;
    };
    std::vector<Mover> movers;
    for (int i = 0; i < 30; ++i) {
      movers.push_back(Mover{Vec3(next(-30, 30) + offset, next(0, 2), next(-30, 30) + offset),
                             Vec3(next(-0.3f, 0.3f), 0, next(-0.3f, 0.3f)),
                             {}});
    }
    int answeredFromMemory = 0;
    for (int step = 0; step < 300; ++step) {
      if (step % 25 == 0) {  // an item comes, just ahead of a mover, in its remembered region
        const uint32_t item = 20 + static_cast<uint32_t>(step / 25) % 20;
        const Mover& m = movers[static_cast<size_t>(step / 25) % movers.size()];
        const Vec3 ahead = m.at + m.velocity * 2.0f;
        boxes[item] = Aabb{ahead - Vec3(0.1f), ahead + Vec3(0.1f)};
        grid.Place(item, boxes[item]);
      }
      if (step % 40 == 0) {  // one goes
        const uint32_t gone = static_cast<uint32_t>(step / 40) % 20;
        grid.Remove(gone);
        boxes[gone] = Aabb{Vec3(1e9f), Vec3(1e9f)};
      }
      for (Mover& m : movers) {
        m.at += m.velocity;
        const Aabb query{m.at - Vec3(0.25f), m.at + Vec3(0.25f)};
        std::vector<uint32_t> expected;
        for (uint32_t item = 0; item < boxes.size(); ++item) {
          if (Overlaps(query, boxes[item])) expected.push_back(item);
        }
        const uint64_t before = m.known.version;
        std::vector<uint32_t> found;
        grid.Query(query, m.known, [&found](uint32_t item) { found.push_back(item); });
        if (before != 0 && m.known.version == before) ++answeredFromMemory;
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "offset " << offset << ", step " << step;
      }
    }
    EXPECT_GT(answeredFromMemory, 1000) << "offset " << offset;  // the memory is used
  }
}

}  // namespace
}  // namespace engine
