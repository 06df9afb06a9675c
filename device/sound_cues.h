#pragma once
#include <string_view>

// The game's sound effects, each a clip under "Audio/". Callers name what happened; the
// clip, its volume and any rate limit live here, so that every call site is one line.
enum class SoundCue {
  GateGrow,       // a gate that adds or multiplies
  GateShrink,     // a gate that subtracts or divides
  MemberLost,     // a swarm member killed (rate-limited)
  BarrierPaid,    // a barrier breaks open
  Diamond,        // a diamond taken
  EndlessMarker,  // a numbered marker of the endless stretch passed
  Egg,            // the chosen member reaches the egg
  Win,            // the win screen opens
  Lose,           // the lose screen opens
  Button,         // a button clicked
};

// The clip's resource path ("Audio/GateGrow").
std::string_view SoundCuePath(SoundCue cue);

// Plays the cue once through Sound, if there is one (nothing otherwise). MemberLost sounds at most
// once per kMemberLostInterval seconds of game time: a barrier that takes 40 members in a second
// gives a few clicks, not 40 on top of each other.
void PlayCue(SoundCue cue);
constexpr float kMemberLostInterval = 0.1f;
