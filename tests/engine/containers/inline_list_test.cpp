// The short list that stays inside its owner: order kept through pushes and erases on both
// sides of its inline capacity, and no allocation once its storage is in place.
#include "engine/containers/inline_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/allocation_counter.h"

namespace {

using List = engine::InlineList<int, 2>;

std::vector<int> Values(const List& list) {
  return std::vector<int>(list.begin(), list.end());
}

TEST(InlineList, KeepsTheOrderOfPushesAndErasesOnBothSidesOfItsCapacity) {
  struct Case {
    const char* what;
    std::vector<int> pushed;
    std::vector<int> erased;
    std::vector<int> left;
  };
  const Case cases[] = {
      {"inline, the first erased", {1, 2}, {1}, {2}},
      {"inline, the last erased", {1, 2}, {2}, {1}},
      {"spilled, the middle erased", {1, 2, 3, 4}, {2}, {1, 3, 4}},
      {"spilled, every copy of a value erased", {5, 1, 5, 2, 5}, {5}, {1, 2}},
      {"spilled, then emptied", {1, 2, 3}, {3, 1, 2}, {}},
      {"a value never pushed", {1, 2, 3}, {9}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    List list;
    for (int v : c.pushed) list.push_back(v);
    EXPECT_EQ(Values(list), c.pushed) << c.what;
    for (int v : c.erased) list.erase_value(v);
    EXPECT_EQ(Values(list), c.left) << c.what;
    EXPECT_EQ(list.empty(), c.left.empty()) << c.what;
    if (!c.left.empty()) {
      EXPECT_EQ(list.back(), c.left.back()) << c.what;
    }
    // Usable again after whatever happened: pushes land after what is left.
    list.push_back(7);
    EXPECT_EQ(list.back(), 7) << c.what;
    EXPECT_EQ(list.size(), c.left.size() + 1) << c.what;
  }
}

TEST(InlineList, FillsAndEmptiesWithoutAllocatingUpToItsCapacityAndAfterItSpilledOnce) {
  List list;
  const auto fill_and_empty = [&list](int count) {
    for (int i = 0; i < count; ++i) list.push_back(i);
    while (!list.empty()) list.erase_value(list.back());
  };
  EXPECT_EQ(test_support::AllocationsDuring([&] { fill_and_empty(2); }), 0u);
  EXPECT_GT(test_support::AllocationsDuring([&] { fill_and_empty(5); }), 0u);
  // The heap storage stays: the same length again, and any shorter one, costs nothing.
  EXPECT_EQ(test_support::AllocationsDuring([&] {
              for (int round = 0; round < 3; ++round) fill_and_empty(5 - round);
            }),
            0u);
}

}  // namespace
