// A RIFF/WAVE reader for integer PCM.

#include <cstring>
#include <optional>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Also keeps the rate within int, to which DecodeWav converts it.
constexpr uint32_t kMaxSampleRate = 768000;

// Puts the little-endian value together byte by byte, so neither the host's byte order nor the
// pointer's alignment matters: 0x44 0xAC gives 0xAC44, or 44100.
uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would
  // overflow when shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes outside printable ASCII become '?', which keeps error messages readable. It cannot create
// a false match, as neither "fmt " nor "data" contains a '?'.
std::string ChunkName(const uint8_t* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(id[i]);
    name += (c >= 32 && c < 127) ? c : '?';
  }
  return name;
}

struct WavFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// Fields are filled in before they are checked, so format is meaningful only when this returns
// true. The byte rate at offset 8 is not read.
bool ReadFormat(std::span<const uint8_t> chunk, WavFormat& format, std::string& error) {
  if (chunk.size() < 16) {
    error = "the \"fmt \" chunk has " + std::to_string(chunk.size()) + " bytes, fewer than 16";
    return false;
  }
  const uint8_t* p = chunk.data();
  format.tag = ReadU16(p);
  format.channels = ReadU16(p + 2);
  format.sampleRate = ReadU32(p + 4);
  format.blockAlign = ReadU16(p + 12);
  format.bitsPerSample = ReadU16(p + 14);
  if (format.tag == kFormatExtensible) {
    // The sub-format GUID starts with the actual format code.
    if (chunk.size() < 40) {
      error = "the extensible \"fmt \" chunk has " + std::to_string(chunk.size()) +
              " bytes, fewer than 40";
      return false;
    }
    // From here on the tag holds the real sample format, so the check below serves both kinds of
    // header.
    format.tag = ReadU16(p + 24);
  }
  if (format.tag != kFormatPcm) {
    error = "sample format " + std::to_string(format.tag) +
            " is not supported (only integer PCM, format 1)";
    return false;
  }
  if (format.channels != 1 && format.channels != 2) {
    error = std::to_string(format.channels) + " channels are not supported (only 1 or 2)";
    return false;
  }
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
    error =
        std::to_string(format.bitsPerSample) + "-bit samples are not supported (only 8 or 16 bits)";
    return false;
  }
  if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate) {
    error = "sample rate " + std::to_string(format.sampleRate) + " is out of range";
    return false;
  }
  // For 16-bit stereo this is 2 × 2 = 4 bytes a frame. After the checks above it is at least 1, so
  // DecodeWav can divide by blockAlign.
  const uint32_t expectedAlign = format.channels * (format.bitsPerSample / 8u);
  if (format.blockAlign != expectedAlign) {
    error = "block align " + std::to_string(format.blockAlign) + " does not match " +
            std::to_string(format.channels) + " channels of " +
            std::to_string(format.bitsPerSample) + " bits";
    return false;
  }
  return true;
}

void ConvertSamples(std::span<const uint8_t> data, const WavFormat& format,
                    std::vector<int16_t>& samples) {
  if (format.bitsPerSample == 8) {
    // 8-bit WAV samples are unsigned with 128 as silence.
    samples.resize(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
      // Stretches 8 bits over the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    }
    return;
  }
  // No odd byte is left over, because DecodeWav accepts only whole frames, which are 2 or 4 bytes
  // long here.
  samples.resize(data.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(ReadU16(data.data() + 2 * i));
  }
}

}  // namespace

// Notes where the format and the data are, and converts only after the walk, so the two chunks may
// come in either order. On failure, error is set and out stays untouched.
bool DecodeWav(std::span<const uint8_t> bytes, AudioClip& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  std::optional<WavFormat> format;
  std::optional<std::span<const uint8_t>> data;
  // The RIFF size field is often wrong in the wild; the chunks run to the end of the bytes.
  size_t offset = 12;
  // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored. A 5-byte chunk with
  // its body at 20 puts the next header at 26; if the last chunk lacks its padding byte, offset
  // passes the end and the loop stops.
  while (offset + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + offset;
    const std::string name = ChunkName(header);
    const uint32_t size = ReadU32(header + 4);
    const size_t body = offset + 8;
    // Compared with what is left rather than by adding size to body, so a huge size cannot wrap
    // around.
    if (size > bytes.size() - body) {
      error = "chunk \"" + name + "\" at byte " + std::to_string(offset) + " claims " +
              std::to_string(size) + " bytes but only " + std::to_string(bytes.size() - body) +
              " follow";
      return false;
    }
    const std::span<const uint8_t> chunk = bytes.subspan(body, size);
    // The first chunk of each kind counts, and later ones are skipped like chunks with unknown
    // names.
    if (name == "fmt " && !format) {
      WavFormat read;
      if (!ReadFormat(chunk, read, error)) return false;
      format = read;
    } else if (name == "data" && !data) {
      // Only a view into bytes; the samples are copied in ConvertSamples.
      data = chunk;
    }
    // Chunks are padded to an even size.
    offset = body + size + (size & 1u);
  }
  if (!format) {
    error = "no \"fmt \" chunk";
    return false;
  }
  if (!data) {
    error = "no \"data\" chunk";
    return false;
  }
  if (data->empty()) {
    error = "the \"data\" chunk has no samples";
    return false;
  }
  // With 4-byte frames, 10 bytes would leave half a frame and are rejected.
  if (data->size() % format->blockAlign != 0) {
    error = "the \"data\" chunk has " + std::to_string(data->size()) +
            " bytes, not a whole number of " + std::to_string(format->blockAlign) + "-byte frames";
    return false;
  }
  AudioClip clip;
  clip.sampleRate = static_cast<int>(format->sampleRate);
  clip.channels = format->channels;
  ConvertSamples(*data, *format, clip.samples);
  // The whole of out is replaced next, so the path it already carries is copied over first.
  clip.SetResourcePath(out.ResourcePath());
  out = std::move(clip);
  return true;
}

}  // namespace engine
