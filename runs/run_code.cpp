/*
 * Packs a won run into a short text and reads it back. EncodeRunCode builds a byte string of
 * fixed-width numbers and varints, adds a checksum and turns the whole into text; DecodeRunCode
 * undoes these layers in the opposite order. Input records are coded as differences, so both
 * functions carry the same running values (step, last pointer, last units, last bit-pattern
 * changes) from record to record. A change to how one of them updates these must be made in the
 * other too, or later coordinates come out wrong.
 */
#include "runs/run_code.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#include "runs/crc32.h"

namespace runs {
namespace {

constexpr uint8_t kFormat = 1;
constexpr int kFinestUnit = 8;  // 1/256 pixel
// Limits that keep a decoded code small whatever its text says.
constexpr uint64_t kMaxInputs = 1u << 20;
constexpr size_t kMaxCodeLength = 1u << 20;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The bits of a float and back (std::bit_cast is missing from some standard libraries).
uint32_t FloatBits(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
float BitsFloat(uint32_t bits) {
  float v = 0.0f;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Puts the sign in the lowest bit, so that small changes either way stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. UnZigZag turns 3 back into 1 ^ -1 = -2.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1u);
}

void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

// `x` in units of 1/2^k pixel when that is exact and small enough to delta-code.
std::optional<int64_t> Quantized(float x, int k) {
  if (!std::isfinite(x)) return std::nullopt;
  const double q = static_cast<double>(x) * static_cast<double>(1 << k);
  // For 10.25, k = 1 gives 20.5 and is refused, k = 2 gives 41. The size bound also keeps the cast
  // below within int64_t.
  if (std::fabs(q) > 1e12 || q != std::floor(q)) return std::nullopt;
  return static_cast<int64_t>(q);
}

// The coarsest unit at which every coordinate is exact (coordinates that are exact at no
// unit are written raw and do not count).
int ChooseUnit(const std::vector<RunInput>& input) {
  // The unit only rises: a coordinate that is exact at one unit stays exact at the finer ones. 3.5
  // raises it to 1 and a later 10.25 to 2.
  int unit = 0;
  for (const RunInput& e : input) {
    for (const float v : {e.x, e.y}) {
      if (!Quantized(v, kFinestUnit)) continue;
      while (unit < kFinestUnit && !Quantized(v, unit)) ++unit;
    }
  }
  return unit;
}

// Reads front to back through a view, so the bytes must outlive it. A read that returns false may
// have moved on and left a partial value in its output; DecodeRunCode gives up on the whole code
// then.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Byte(uint8_t& out) {
    if (at_ >= bytes_.size()) return false;
    out = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool U32(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      out |= static_cast<uint32_t>(b) << (8 * i);
    }
    return true;
  }
  bool Varint(uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      out |= static_cast<uint64_t>(b & 0x7Fu) << shift;
      if ((b & 0x80u) == 0) return true;
    }
    return false;
  }
  bool Signed(int64_t& out) {
    uint64_t v = 0;
    if (!Varint(v)) return false;
    out = UnZigZag(v);
    return true;
  }
  bool Int32(int32_t& out) {
    int64_t v = 0;
    if (!Signed(v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool Uint32(uint32_t& out) {
    uint64_t v = 0;
    if (!Varint(v) || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02,
// and zero still takes one byte.
void AppendVarint(std::string& out, uint64_t value) {
  while (value >= 0x80u) {
    out.push_back(static_cast<char>((value & 0x7Fu) | 0x80u));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t buffer = 0;
  int bits = 0;
  for (const char c : bytes) {
    buffer = (buffer << 8) | static_cast<uint8_t>(c);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 0x3Fu]);
    }
  }
  // Zero bits fill up the last character: the single byte 0xFF leaves the two bits 11, which
  // become 110000, so its text is _w.
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3Fu]);
  return out;
}

// Takes 6 bits in and gives 8 out. On false, the output may already hold part of the bytes. The
// padding check at the end accepts _w for 0xFF but refuses _x, whose leftover bits are 0001.
bool Base64UrlDecode(std::string_view text, std::string& bytes) {
  if (text.size() % 4 == 1) return false;  // no byte count leaves one character over
  bytes.clear();
  uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFFu));
    }
  }
  // The bits left over are padding and must be zero (one text per byte string).
  return (buffer & ((1u << bits) - 1u)) == 0;
}

std::string_view RunCodeMessage(RunCodeStatus status) {
  switch (status) {
    case RunCodeStatus::kOk:
      return "";
    case RunCodeStatus::kNotACode:
      return "This is not a run code";
    case RunCodeStatus::kDamaged:
      return "This run code is damaged (a character was changed or lost); it is not played";
    case RunCodeStatus::kUnknownForm:
      return "This run code comes from a newer build of the game; it is not played";
  }
  return "";
}

std::string EncodeRunCode(const SharedRun& run) {
  std::string out;
  out.push_back(static_cast<char>(kFormat));
  AppendU32(out, run.content_version);
  AppendVarint(out, ZigZag(run.level));
  AppendVarint(out, ZigZag(run.entry));
  AppendVarint(out, run.seed);
  AppendVarint(out, run.width);
  AppendVarint(out, run.height);
  AppendVarint(out, run.result_step);
  AppendVarint(out, ZigZag(run.swarm));
  AppendVarint(out, ZigZag(run.reward));
  const int unit = ChooseUnit(run.input);
  out.push_back(static_cast<char>(unit));
  AppendVarint(out, run.input.size());

  // Each record as (header, the coded changes); records equal to the one written before
  // them are counted and written as one repeat.
  struct Record {
    uint64_t header = 0;
    std::string changes;
    bool operator==(const Record&) const = default;
  };
  std::optional<Record> previous;  // the last record written in full, when repeatable
  uint64_t pending = 0;            // copies of it not yet written
  auto flush_repeats = [&] {
    // No real record has raw set without a changed coordinate, which leaves that pattern free for
    // a count. Three pending copies give 48 + 8 = 56.
    if (pending > 0) AppendVarint(out, (pending << 4) | 8u);
    pending = 0;
  };
  uint32_t step = 0;
  RunInput last;  // the pointer before the first record: released at the origin
  int64_t last_x = 0;
  int64_t last_y = 0;
  int64_t last_x_bits = 0;  // the last change of a raw coordinate's bit pattern
  int64_t last_y_bits = 0;
  for (const RunInput& e : run.input) {
    Record r;
    const bool x_changed = FloatBits(e.x) != FloatBits(last.x);
    const bool y_changed = FloatBits(e.y) != FloatBits(last.y);
    const std::optional<int64_t> qx = Quantized(e.x, unit);
    const std::optional<int64_t> qy = Quantized(e.y, unit);
    const bool raw = (x_changed && !qx) || (y_changed && !qy);
    // The gap is an unsigned difference, so steps must not decrease along the input. A gap of 1
    // with only x changed and the pointer pressed gives 16 + 2 + 1 = 19.
    r.header = (static_cast<uint64_t>(e.step - step) << 4) | (raw ? 8u : 0u) |
               (y_changed ? 4u : 0u) | (x_changed ? 2u : 0u) | (e.pressed ? 1u : 0u);
    for (const auto& [changed, value, before, q, last_q, last_bit_change] :
         {std::tuple{x_changed, e.x, last.x, qx, &last_x, &last_x_bits},
          std::tuple{y_changed, e.y, last.y, qy, &last_y, &last_y_bits}}) {
      if (!changed) continue;
      if (raw) {
        // The change of the float's bit pattern, against the last such change: a drag at a
        // steady speed changes it by nearly the same each step.
        const int64_t change =
            static_cast<int64_t>(FloatBits(value)) - static_cast<int64_t>(FloatBits(before));
        AppendVarint(r.changes, ZigZag(change - *last_bit_change));
        *last_bit_change = change;
      } else {
        AppendVarint(r.changes, ZigZag(*q - *last_q));
      }
      // Kept up after raw records too: the base is the last exact value, not the last pointer.
      // With unit 0, x going 1.0, 0.1, 2.0 writes 0.1 raw and then a change of 2 - 1 = 1.
      if (q) *last_q = *q;
    }
    // These move on before the repeat check, since a record that is only counted still moves the
    // step and the pointer.
    step = e.step;
    last = e;
    // Must agree with can_repeat in DecodeRunCode, which refuses a repeat after a raw record or
    // one without a changed coordinate.
    const bool repeatable = !raw && (x_changed || y_changed);
    if (repeatable && previous && r == *previous) {
      ++pending;
      continue;
    }
    flush_repeats();
    AppendVarint(out, r.header);
    out += r.changes;
    previous = repeatable ? std::optional<Record>(r) : std::nullopt;
  }
  flush_repeats();
  AppendU32(out, Crc32(out));
  return Base64UrlEncode(out);
}

RunCodeStatus DecodeRunCode(std::string_view code, SharedRun& run) {
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front())))
    code.remove_prefix(1);
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
    code.remove_suffix(1);
  std::string bytes;
  // Nine bytes are the format, the version and the checksum; with these present, the unchecked
  // reads of crc and format below cannot run out.
  if (code.size() > kMaxCodeLength || !Base64UrlDecode(code, bytes) || bytes.size() < 9) {
    return RunCodeStatus::kNotACode;
  }
  const std::string_view body(bytes.data(), bytes.size() - 4);
  Reader crc_reader(std::string_view(bytes).substr(body.size()));
  uint32_t crc = 0;
  crc_reader.U32(crc);
  // Checked before the format, so that a mistyped character is reported as damage and not as an
  // unknown form.
  if (Crc32(body) != crc) return RunCodeStatus::kDamaged;

  Reader in(body);
  uint8_t format = 0;
  in.Byte(format);
  if (format != kFormat) return RunCodeStatus::kUnknownForm;
  SharedRun out;
  uint8_t unit = 0;
  uint64_t count = 0;
  if (!in.U32(out.content_version) || !in.Int32(out.level) || !in.Int32(out.entry) ||
      !in.Varint(out.seed) || !in.Uint32(out.width) || !in.Uint32(out.height) ||
      !in.Uint32(out.result_step) || !in.Int32(out.swarm) || !in.Int32(out.reward) ||
      !in.Byte(unit) || unit > kFinestUnit || !in.Varint(count) || count > kMaxInputs) {
    return RunCodeStatus::kUnknownForm;
  }
  const double scale = 1.0 / static_cast<double>(1 << unit);
  uint64_t step = 0;
  RunInput last;
  int64_t last_x = 0;
  int64_t last_y = 0;
  int64_t last_x_bits = 0;
  int64_t last_y_bits = 0;
  uint64_t previous_header = 0;
  int64_t previous_dx = 0;
  int64_t previous_dy = 0;
  bool can_repeat = false;
  // Applies one record in units, fresh or repeated. The step is summed in 64 bits, so that leaving
  // the 32-bit range is noticed. With unit 2, a last_x of 41 gives x = 41 * 0.25 = 10.25.
  auto apply = [&](uint64_t header, int64_t dx, int64_t dy) {
    step += header >> 4;
    if (step > UINT32_MAX) return false;
    RunInput e = last;
    e.step = static_cast<uint32_t>(step);
    e.pressed = (header & 1u) != 0;
    if ((header & 2u) != 0) {
      last_x += dx;
      e.x = static_cast<float>(static_cast<double>(last_x) * scale);
    }
    if ((header & 4u) != 0) {
      last_y += dy;
      e.y = static_cast<float>(static_cast<double>(last_y) * scale);
    }
    out.input.push_back(e);
    last = e;
    return true;
  };
  while (out.input.size() < count) {
    uint64_t header = 0;
    if (!in.Varint(header)) return RunCodeStatus::kUnknownForm;
    const bool raw = (header & 8u) != 0;
    const bool x_changed = (header & 2u) != 0;
    const bool y_changed = (header & 4u) != 0;
    if (raw && !x_changed && !y_changed) {
      const uint64_t times = header >> 4;
      // Held against the records still expected, so that a few bytes cannot grow into more than
      // count records.
      if (!can_repeat || times > count - out.input.size()) return RunCodeStatus::kUnknownForm;
      for (uint64_t i = 0; i < times; ++i) {
        if (!apply(previous_header, previous_dx, previous_dy)) return RunCodeStatus::kUnknownForm;
      }
      continue;
    }
    if (raw) {
      RunInput e = last;
      step += header >> 4;
      if (step > UINT32_MAX) return RunCodeStatus::kUnknownForm;
      e.step = static_cast<uint32_t>(step);
      e.pressed = (header & 1u) != 0;
      for (const auto& [changed, value, last_q, last_bit_change] :
           {std::tuple{x_changed, &e.x, &last_x, &last_x_bits},
            std::tuple{y_changed, &e.y, &last_y, &last_y_bits}}) {
        if (!changed) continue;
        int64_t second = 0;
        // Bit patterns differ by less than 2^32 and two such differences by less than 2^33, so the
        // encoder stays within both bounds; they keep the sums here far from overflow.
        if (!in.Signed(second) || second > (int64_t{1} << 40) || second < -(int64_t{1} << 40)) {
          return RunCodeStatus::kUnknownForm;
        }
        const int64_t change = *last_bit_change + second;
        if (change > (int64_t{1} << 33) || change < -(int64_t{1} << 33)) {
          return RunCodeStatus::kUnknownForm;
        }
        *last_bit_change = change;
        const int64_t bits = static_cast<int64_t>(FloatBits(*value)) + change;
        if (bits < 0 || bits > static_cast<int64_t>(UINT32_MAX)) return RunCodeStatus::kUnknownForm;
        *value = BitsFloat(static_cast<uint32_t>(bits));
        // The same exactness test as in the encoder, so that both sides take the same base for the
        // next change in units.
        const double q = static_cast<double>(*value) / scale;
        if (std::isfinite(q) && std::fabs(q) <= 1e12 && q == std::floor(q)) {
          *last_q = static_cast<int64_t>(q);
        }
      }
      out.input.push_back(e);
      last = e;
      can_repeat = false;
      continue;
    }
    int64_t dx = 0;
    int64_t dy = 0;
    if ((x_changed && !in.Signed(dx)) || (y_changed && !in.Signed(dy))) {
      return RunCodeStatus::kUnknownForm;
    }
    if (!apply(header, dx, dy)) return RunCodeStatus::kUnknownForm;
    previous_header = header;
    previous_dx = dx;
    previous_dy = dy;
    can_repeat = x_changed || y_changed;
  }
  // Bytes left over mean that the records do not match the count, so the code is refused whole.
  if (!in.AtEnd()) return RunCodeStatus::kUnknownForm;
  run = std::move(out);
  return RunCodeStatus::kOk;
}

}  // namespace runs
