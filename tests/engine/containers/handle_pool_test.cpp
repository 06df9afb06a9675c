#include "engine/containers/handle_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

struct Id {
  uint32_t slot = 0;
  uint32_t generation = 0;
};

// A script of acquisitions and releases, then the ids that must (and must not) resolve.
// `+` acquires a slot, `-N` releases the N-th id acquired so far (0-based).
struct PoolCase {
  std::string name;
  std::vector<std::string> steps;
  std::vector<uint32_t> expected_slots;  // the slot each `+` got, in order
  std::vector<bool> resolves;            // for each id acquired, whether it still resolves
};
void PrintTo(const PoolCase& c, std::ostream* os) {
  *os << c.name;
}

class HandlePoolScript : public ::testing::TestWithParam<PoolCase> {};

TEST_P(HandlePoolScript, HandsOutSlotsAndResolvesOnlyLiveGenerations) {
  const PoolCase& c = GetParam();
  HandlePool<int> pool;
  std::vector<Id> ids;
  std::vector<uint32_t> slots;
  for (const std::string& step : c.steps) {
    if (step == "+") {
      const uint32_t slot = pool.Acquire(static_cast<int>(ids.size()) + 100);
      ids.push_back(Id{slot, pool.GenerationOf(slot)});
      slots.push_back(slot);
    } else {
      pool.Release(ids.at(std::stoul(step.substr(1))).slot);
    }
  }
  EXPECT_EQ(slots, c.expected_slots);
  ASSERT_EQ(ids.size(), c.resolves.size());
  size_t live = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE("id " + std::to_string(i));
    EXPECT_EQ(pool.Holds(ids[i].slot, ids[i].generation), c.resolves[i]);
    const int* value = pool.Find(ids[i].slot, ids[i].generation);
    if (c.resolves[i]) {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, static_cast<int>(i) + 100);
      ++live;
    } else {
      EXPECT_EQ(value, nullptr);
    }
  }
  EXPECT_EQ(pool.LiveCount(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HandlePoolScript,
    ::testing::Values(PoolCase{"FirstSlotIsOne", {"+"}, {1}, {true}},
                      PoolCase{"NewSlotsInOrder", {"+", "+", "+"}, {1, 2, 3}, {true, true, true}},
                      PoolCase{"ReleasedIdStopsResolving", {"+", "+", "-0"}, {1, 2}, {false, true}},
                      PoolCase{
                          "ReusedSlotDoesNotReviveOldId", {"+", "-0", "+"}, {1, 1}, {false, true}},
                      PoolCase{"LastReleasedIsReusedFirst",
                               {"+", "+", "+", "-0", "-2", "+", "+", "+"},
                               {1, 2, 3, 3, 1, 4},
                               {false, true, false, true, true, true}},
                      PoolCase{"SlotReusedTwiceKeepsEveryOldIdDead",
                               {"+", "-0", "+", "-1", "+"},
                               {1, 1, 1},
                               {false, false, true}}),
    [](const ::testing::TestParamInfo<PoolCase>& info) { return info.param.name; });

TEST(HandlePool, SlotZeroAndUnknownSlotsNeverResolve) {
  HandlePool<int> pool;
  const uint32_t slot = pool.Acquire(7);
  EXPECT_FALSE(pool.Holds(0, 1));
  EXPECT_FALSE(pool.Holds(0, 0));
  EXPECT_FALSE(pool.Holds(slot + 1, 1));
  EXPECT_FALSE(pool.Holds(slot, pool.GenerationOf(slot) + 1));
  EXPECT_FALSE(pool.IsLive(0));
  EXPECT_EQ(pool.SlotCount(), 2u);
}

TEST(HandlePool, AReleasedSlotHoldsADefaultValueAndFreesWhatItHeld) {
  HandlePool<std::shared_ptr<int>> pool;
  auto shared = std::make_shared<int>(5);
  const uint32_t slot = pool.Acquire(shared);
  EXPECT_EQ(shared.use_count(), 2);
  pool.Release(slot);
  EXPECT_EQ(shared.use_count(), 1);
  EXPECT_EQ(pool[slot], nullptr);
  // The entries stay published by slot: an inline look-up of a stale id sees no value.
  EXPECT_EQ(pool.data()[slot].value, nullptr);
  EXPECT_FALSE(pool.data()[slot].live);
}

// A released value's destructor may use the pool it lived in (a routine whose captured
// state starts another routine as it goes): the pool is consistent by then, even when the
// table has to grow under it.
TEST(HandlePool, AReleasedValueMayUseThePoolFromItsDestructor) {
  struct Reentrant;
  using Pool = HandlePool<std::shared_ptr<Reentrant>>;
  struct Reentrant {
    Pool* pool = nullptr;
    std::vector<uint32_t>* acquired = nullptr;
    ~Reentrant() {
      for (int i = 0; i < 64; ++i) acquired->push_back(pool->Acquire());
    }
  };
  Pool pool;
  std::vector<uint32_t> acquired;
  auto value = std::make_shared<Reentrant>();
  value->pool = &pool;
  value->acquired = &acquired;
  const uint32_t slot = pool.Acquire(std::move(value));
  pool.Release(slot);
  ASSERT_EQ(acquired.size(), 64u);
  EXPECT_EQ(acquired.front(), slot);  // the slot just released is the first reused
  EXPECT_EQ(pool.LiveCount(), 64u);
  EXPECT_FALSE(pool.Holds(slot, 1));
}

// Releasing never allocates, however many slots go at once: a world may destroy a whole
// branch, or physics every proxy of a level, in one frame. Checked after growing the table
// one slot at a time and after a Reserve, with slots reused in between.
TEST(HandlePool, ReleasingAllocatesNothing) {
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "reserved up front" : "grown one slot at a time");
    HandlePool<int> pool;
    if (reserved) pool.Reserve(700);
    std::vector<uint32_t> slots;
    for (int i = 0; i < 600; ++i) slots.push_back(pool.Acquire(i));
    for (int i = 0; i < 600; i += 3) pool.Release(slots[static_cast<size_t>(i)]);
    for (int i = 0; i < 600; i += 3) slots[static_cast<size_t>(i)] = pool.Acquire(-i);
    size_t allocations = test_support::AllocationsDuring([&] {
      for (const uint32_t slot : slots) pool.Release(slot);
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pool.LiveCount(), 0u);
    // Taken again, the slots are the released ones: the table did not grow.
    const uint32_t table = pool.SlotCount();
    for (int i = 0; i < 600; ++i) pool.Acquire(i);
    EXPECT_EQ(pool.SlotCount(), table);
  }
}

}  // namespace
}  // namespace engine
