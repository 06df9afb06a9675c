#pragma once
// The ghost of a run: where the swarm was and how many it counted, sampled at a fixed
// interval of game time from the start press, with the run's reward and duration (which
// decide which of two ghosts is the better). Pure: no world, no game.
//
// As text (URL-safe base64): format byte (1) | interval (varint, ms) | reward (zigzag
// varint) | duration (varint, ms) | sample count (varint) | per sample the zigzag varint
// changes of x and z (in 1/50 of a unit) and of the count | CRC-32 (u32, little-endian).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runs {

struct GhostSample {
  float x = 0.0f;  // across the track, in the game's space
  float z = 0.0f;  // along it
  int32_t count = 0;
  bool operator==(const GhostSample&) const = default;
};

struct Ghost {
  int32_t reward = 0;
  double duration = 0.0;  // seconds from the start press to the win
  double interval = 0.1;  // seconds between samples
  std::vector<GhostSample> samples;
};

// Whether `a` is the better run: the higher reward, then the shorter time.
bool BetterGhost(const Ghost& a, const Ghost& b);

// The swarm at `t` seconds after the start press: between the two samples around it, the
// count of the earlier; the last sample after the end. Nothing for a ghost without samples.
std::optional<GhostSample> GhostAt(const Ghost& ghost, double t);

// At most this many characters: a longer ghost is kept at a coarser interval.
inline constexpr size_t kMaxGhostText = 4096;
std::string EncodeGhost(const Ghost& ghost);
// Nothing when the text is not a sound ghost (changed, cut, another format).
std::optional<Ghost> DecodeGhost(std::string_view text);

}  // namespace runs
