#pragma once
#include <cstdint>

// The player's progress. Stored as {"money":…,"level":…}, keys in this order.
struct GameData {
  int32_t money = 0;
  int32_t level = 1;  // the level to play next; only grows
};
