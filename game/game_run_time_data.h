#pragma once
#include <cstdint>

// What took members from the swarm, as the lose screen tells the player.
enum class MemberLoss : uint8_t { None, Gate, Barrier, Hazard };

// Counters of one run, owned by its game.
struct GameRunTimeData {
  int32_t Diamonds = 0;    // +1 per pickup event
  int32_t EndLessPos = 0;  // the last endless marker passed; written by the markers only
  // The cause of the latest loss of members (a gate's − or ÷, a barrier's toll, a hazard);
  // when the swarm is emptied, what ended the run.
  MemberLoss LastLoss = MemberLoss::None;
};
