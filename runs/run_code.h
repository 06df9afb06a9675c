#pragma once
// A won run as a short text: what a replay needs to play it again exactly (the content
// version of the levels, the saved level number, the seed of its game, the screen size and
// the pointer input by step) and what it ended with, so that a replay can tell that it
// came out the same. Pure: no world, no game.
//
// The text is URL-safe base64 (A-Z a-z 0-9 - _, no padding) of:
//   format byte (1) | content version (u32, little-endian) | level, entry (zigzag varints)
//   | seed, width, height (varints) | result step (varint), swarm, reward (zigzag varints)
//   | unit (byte k: coordinates are counted in 1/2^k pixel) | input count (varint)
//   | input records | CRC-32 of everything before it (u32, little-endian)
// An input record is a varint header (steps since the previous record << 4 | raw << 3 |
// y changed << 2 | x changed << 1 | pressed), then each changed coordinate: a zigzag
// varint of its change in units, or with `raw` a zigzag varint of how the change of its
// float's 32-bit pattern differs from the last such change of that coordinate. A header with
// `raw` set and neither coordinate changed repeats the previous record (its step gap,
// changes and pressed state) `header >> 4` times.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runs {

// One change of the pointer as the game received it: `step` counts the steps since the
// game was created (0: the first step after it), x right and y up in screen pixels.
struct RunInput {
  uint32_t step = 0;
  float x = 0.0f;
  float y = 0.0f;
  bool pressed = false;
  bool operator==(const RunInput&) const = default;
};

struct SharedRun {
  uint32_t content_version = 0;
  int32_t level = 1;  // the saved level number it was played at (the reward counts it)
  int32_t entry = 1;  // the level-table ID that level plays
  uint64_t seed = 0;  // the seed its game was created with
  uint32_t width = 750;
  uint32_t height = 1334;
  std::vector<RunInput> input;  // in the order the game received it
  // The outcome: the step (counted as `input` is) at which the win screen showed, the
  // members left when the swarm stopped, the base reward the win screen paid.
  uint32_t result_step = 0;
  int32_t swarm = 0;
  int32_t reward = 0;
  bool operator==(const SharedRun&) const = default;
};

enum class RunCodeStatus {
  kOk,
  kNotACode,     // not URL-safe base64, or too short to hold a run
  kDamaged,      // the checksum does not match: a character was changed or lost
  kUnknownForm,  // a well-formed code of a format this build cannot read
};

// The message a player reads for a status (empty for kOk).
std::string_view RunCodeMessage(RunCodeStatus status);
// The message when the code's content version is not the running one.
inline constexpr std::string_view kOtherVersionMessage =
    "This run was made with a different version of the levels";

std::string EncodeRunCode(const SharedRun& run);
// Reads `code` into `run` (left as it was unless the status is kOk). Whitespace around the
// code is ignored.
RunCodeStatus DecodeRunCode(std::string_view code, SharedRun& run);

// The varint and base64url pieces, for tests.
void AppendVarint(std::string& out, uint64_t value);
std::string Base64UrlEncode(std::string_view bytes);
// False on a character outside the alphabet or an impossible length.
bool Base64UrlDecode(std::string_view text, std::string& bytes);

}  // namespace runs
