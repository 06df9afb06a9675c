/*
 * Packs a run into a short text and back, and finds the swarm's place at a given moment of it.
 * Encoding rounds positions to integer units and writes each sample as the change from the one
 * before. Decoding checks the checksum and the format byte first, then reads the fields in the
 * order they were written and adds the changes up again, so both sides must keep the same order
 * and units.
 */
#include "runs/ghost.h"

#include <algorithm>
#include <cmath>

#include "runs/crc32.h"
#include "runs/run_code.h"

namespace runs {
namespace {

constexpr uint8_t kFormat = 1;
constexpr double kUnitsPerMetre = 50.0;
constexpr uint64_t kMaxSamples = 100000;

// Small values of either sign become small numbers, which take few varint bytes: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1u);
}
int64_t Units(float v) {
  // Rounding NaN or an infinity has no defined result, so they become 0. The clamp bounds the
  // units at 50,000,000, within the 100,000,000 that decoding accepts.
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(
      std::llround(std::clamp(static_cast<double>(v), -1e6, 1e6) * kUnitsPerMetre));
}
uint64_t Millis(double seconds) {
  return std::isfinite(seconds) && seconds > 0.0
             ? static_cast<uint64_t>(std::llround(std::min(seconds, 1e7) * 1000.0))
             : 0u;
}

std::string EncodeAt(const Ghost& ghost, size_t stride) {
  std::string out;
  out.push_back(static_cast<char>(kFormat));
  AppendVarint(out, Millis(ghost.interval * static_cast<double>(stride)));
  AppendVarint(out, ZigZag(ghost.reward));
  AppendVarint(out, Millis(ghost.duration));
  // Must equal the number of turns of the loop below: 10 samples at stride 4 keep numbers 0, 4 and
  // 8, and (10 - 1) / 4 + 1 is 3.
  const size_t count = ghost.samples.empty() ? 0 : (ghost.samples.size() - 1) / stride + 1;
  AppendVarint(out, count);
  int64_t x = 0;
  int64_t z = 0;
  int64_t n = 0;
  for (size_t i = 0; i < ghost.samples.size(); i += stride) {
    const GhostSample& s = ghost.samples[i];
    // Subtracting rounded positions, rather than rounding the difference, keeps rounding errors
    // from adding up along the track.
    AppendVarint(out, ZigZag(Units(s.x) - x));
    AppendVarint(out, ZigZag(Units(s.z) - z));
    AppendVarint(out, ZigZag(static_cast<int64_t>(s.count) - n));
    x = Units(s.x);
    z = Units(s.z);
    n = s.count;
  }
  const uint32_t crc = Crc32(out);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFu));
  return Base64UrlEncode(out);
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 0xAC 0x02 gives 44 +
// 2 * 128 = 300. Fails when the bytes end early or ten bytes bring no end.
bool ReadVarint(std::string_view bytes, size_t& at, uint64_t& out) {
  out = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= bytes.size()) return false;
    const auto b = static_cast<uint8_t>(bytes[at++]);
    out |= static_cast<uint64_t>(b & 0x7Fu) << shift;
    if ((b & 0x80u) == 0) return true;
  }
  return false;
}

}  // namespace

bool BetterGhost(const Ghost& a, const Ghost& b) {
  if (a.reward != b.reward) return a.reward > b.reward;
  return a.duration < b.duration;
}

std::optional<GhostSample> GhostAt(const Ghost& ghost, double t) {
  if (ghost.samples.empty()) return std::nullopt;
  // Written as negations so that a NaN also ends here and never reaches the conversion to an
  // index.
  if (!(t > 0.0) || !(ghost.interval > 0.0)) return ghost.samples.front();
  const double at = t / ghost.interval;
  const auto i = static_cast<size_t>(std::floor(at));
  if (i + 1 >= ghost.samples.size()) return ghost.samples.back();
  const GhostSample& a = ghost.samples[i];
  const GhostSample& b = ghost.samples[i + 1];
  // The share of the way to the next sample: at an interval of 0.1 s, t = 0.05 lies halfway
  // between the first two.
  const auto f = static_cast<float>(at - static_cast<double>(i));
  return GhostSample{a.x + (b.x - a.x) * f, a.z + (b.z - a.z) * f, a.count};
}

std::string EncodeGhost(const Ghost& ghost) {
  for (size_t stride = 1;; stride *= 2) {
    std::string text = EncodeAt(ghost, stride);
    // Each doubling roughly halves the samples. Once the stride reaches their number only the
    // first is left, so the loop ends even if the text is still too long; an empty ghost returns
    // at once.
    if (text.size() <= kMaxGhostText || stride >= ghost.samples.size()) return text;
  }
}

std::optional<Ghost> DecodeGhost(std::string_view text) {
  std::string bytes;
  if (!Base64UrlDecode(text, bytes) || bytes.size() < 5) return std::nullopt;
  const std::string_view body(bytes.data(), bytes.size() - 4);
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body.size() + static_cast<size_t>(i)]))
           << (8 * i);
  }
  if (Crc32(body) != crc || body.empty() || static_cast<uint8_t>(body[0]) != kFormat) {
    return std::nullopt;
  }
  size_t at = 1;
  uint64_t interval = 0;
  uint64_t reward = 0;
  uint64_t duration = 0;
  uint64_t count = 0;
  if (!ReadVarint(body, at, interval) || interval == 0 || !ReadVarint(body, at, reward) ||
      !ReadVarint(body, at, duration) || !ReadVarint(body, at, count) || count > kMaxSamples) {
    return std::nullopt;
  }
  Ghost ghost;
  ghost.interval = static_cast<double>(interval) / 1000.0;
  const int64_t r = UnZigZag(reward);
  if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
  ghost.reward = static_cast<int32_t>(r);
  ghost.duration = static_cast<double>(duration) / 1000.0;
  int64_t x = 0;
  int64_t z = 0;
  int64_t n = 0;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t dx = 0;
    uint64_t dz = 0;
    uint64_t dn = 0;
    if (!ReadVarint(body, at, dx) || !ReadVarint(body, at, dz) || !ReadVarint(body, at, dn)) {
      return std::nullopt;
    }
    x += UnZigZag(dx);
    z += UnZigZag(dz);
    n += UnZigZag(dn);
    if (n < 0 || n > INT32_MAX || std::abs(x) > 100000000 || std::abs(z) > 100000000) {
      return std::nullopt;
    }
    ghost.samples.push_back({static_cast<float>(static_cast<double>(x) / kUnitsPerMetre),
                             static_cast<float>(static_cast<double>(z) / kUnitsPerMetre),
                             static_cast<int32_t>(n)});
  }
  // Bytes left over after the declared samples make the text unsound, even with a matching
  // checksum.
  if (at != body.size()) return std::nullopt;
  return ghost;
}

}  // namespace runs
