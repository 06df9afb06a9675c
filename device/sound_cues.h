#pragma once
#include <cstddef>
#include <string_view>

// The game's sound effects, each a clip under "Audio/". Callers name what happened; the
// clip, its volume, its cap on voices and any rate limit live here, so that every call site
// is one line.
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
constexpr size_t kSoundCueCount = 10;

// The clip's resource path ("Audio/GateGrow").
std::string_view SoundCuePath(SoundCue cue);
// The cue's own volume (below 1, which leaves room for MergedCueVolume).
float SoundCueVolume(SoundCue cue);
// At most this many of the cue's clip sound at once; a new one cuts the oldest short.
size_t SoundCueMaxVoices(SoundCue cue);

// Plays the cue through Sound, if there is one (nothing otherwise), at the end of the current
// step. A cue sounds at most once per step: three diamonds taken in one step give one diamond
// sound, louder (MergedCueVolume), not three copies of the same waveform on top of each
// other, which would add up to three times the peak. MemberLost sounds at most once per
// kMemberLostInterval seconds of game time: a barrier that takes 40 members in a second gives
// a few clicks, not 40 on top of each other.
void PlayCue(SoundCue cue);
constexpr float kMemberLostInterval = 0.1f;

// Loads every cue's clip that is there into the resource cache (a level's load does, so
// that the first sound of each cue decodes nothing in the frame it plays).
void PreloadCues();

// The volume of one cue sounding for `count` of them in one step: +3 dB for every doubling
// (the loudness `count` unrelated sounds would have together), at most 1.
float MergedCueVolume(float volume, int count);
