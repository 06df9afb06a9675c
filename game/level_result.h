#pragma once
#include <cstdint>

// What the player does with the result of a level, written once for every screen that
// offers it. Each ends in the next game; the day's level never changes the saved level.
namespace level_result {

// The base reward of the current game's win: (its diamonds + the saved level) × the last
// endless marker it passed, saturating at the 32-bit limits. 0 without a game.
int32_t WinReward();

// A won level: the saved level + 1 (not for the day's level), `reward` added to the money,
// the progress saved, then the game for the saved level.
void CollectWin(int32_t reward);

// A lost level skipped: the saved level + 1 and the progress saved (neither for the day's
// level, which goes back to the saved level), the money unchanged, then the next game.
void SkipLevel();

// A lost level played again: the day's level while it is still offered, otherwise the game
// for the unchanged saved level. Nothing is saved.
void Retry();

}  // namespace level_result
