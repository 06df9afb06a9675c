#include "engine/physics/cell_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace engine {
namespace {

// Many inserts and erases over a small key range (so probe runs collide and wrap around the
// table), checked against std::map after every operation.
TEST(CellTable, AgreesWithAMapThroughInsertsAndErases) {
  CellTable table;
  std::map<uint64_t, uint32_t> reference;
  uint32_t state = 2024u;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (uint32_t op = 0; op < 20000; ++op) {
    const uint64_t key = (static_cast<uint64_t>(next() % 300u) << 21) | (next() % 3u);
    if (next() % 3u == 0) {
      table.Erase(key);
      reference.erase(key);
    } else {
      const uint32_t value = table.FindOrInsert(key, op);
      const auto inserted = reference.emplace(key, op);
      ASSERT_EQ(value, inserted.first->second) << "op " << op;
    }
    ASSERT_EQ(table.Size(), reference.size()) << "op " << op;
    if (op % 97 == 0) {
      for (const auto& [k, v] : reference) ASSERT_EQ(table.Find(k), v) << "op " << op;
    }
  }
  for (uint64_t key = 0; key < (uint64_t{300} << 21); key += uint64_t{1} << 21) {
    const auto found = reference.find(key);
    EXPECT_EQ(table.Find(key), found == reference.end() ? CellTable::kNotFound : found->second);
  }
}

}  // namespace
}  // namespace engine
