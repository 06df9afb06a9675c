#pragma once
#include <cstdint>
#include <string>

// The player's progress. Stored as {"money":…,"level":…}, keys in this order.
struct GameData {
  int32_t money = 0;
  int32_t level = 1;  // the level to play next; only grows
};

// The record as the store keeps it: one line of JSON, keys in field order.
std::string GameDataToJson(const GameData& data);
