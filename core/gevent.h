#pragma once
#include <cstdint>

// The game's event identifiers and their traffic.
enum class GEvent : int32_t {
  None = 0,
  GameStart = 1,          // payload: the Game, when the run starts
  GameWin = 2,            // never sent
  GameWaitWin = 3,        // never sent
  GameReady = 4,          // payload: the Game, when a level is laid out
  UserUnlockSkin = 50,    // never sent
  UserUsedSkin = 51,      // never sent
  GamingInputDown = 100,  // no payload: pointer pressed on the touch area
  GamingInputMove = 101,  // payload: Vec2 pointer movement since the previous frame (pixels)
  GamingInputUp = 102,    // no payload: pointer released or left the area
  GameLevelProcessUpdate = 1000,  // payload: float, swarm z / runway length
  GamePlayerGetDiamonds = 1001,   // payload: the Diamonds picked up
  GameShoalMoveEndless = 1002,    // payload: the ShoalSperm at the end of its path
};
