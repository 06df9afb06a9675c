#pragma once
#include <cstdint>

// Counters of one run, owned by its game.
struct GameRunTimeData {
  int32_t Diamonds = 0;    // +1 per pickup event
  int32_t EndLessPos = 0;  // the last endless marker passed; written by the markers only
};
