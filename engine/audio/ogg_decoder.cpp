// Ogg Vorbis decoding through stb_vorbis. This is the one file that compiles the decoder's
// implementation; it includes nothing else of ours so that the decoder's many short macro
// names cannot leak into other code.

#include <climits>
#include <cstdlib>

#include "engine/audio/audio_clip.h"

#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1

// Third-party code: its warnings are not ours to fix, and ours are errors.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#endif
#include <stb_vorbis.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

const char* VorbisErrorText(int code) {
  switch (code) {
    case VORBIS_outofmem:
      return "out of memory";
    case VORBIS_feature_not_supported:
      return "uses a Vorbis feature that is not supported";
    case VORBIS_too_many_channels:
      return "has too many channels";
    case VORBIS_unexpected_eof:
      return "is cut short";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
      return "is not a valid Vorbis stream";
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_invalid_stream_structure_version:
      return "is not an Ogg stream";
    case VORBIS_ogg_skeleton_not_supported:
      return "has an Ogg skeleton (not supported)";
    default:
      return "cannot be decoded";
  }
}

constexpr size_t kFirstArenaBytes = size_t{256} * 1024;
constexpr size_t kMaxArenaBytes = size_t{32} * 1024 * 1024;

// Frees the decoder whichever way the decode ends.
struct VorbisCloser {
  void operator()(stb_vorbis* decoder) const { stb_vorbis_close(decoder); }
};

}  // namespace

bool DecodeOggVorbis(std::span<const uint8_t> bytes, AudioClip& out, std::string& error) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "Ogg Vorbis data larger than 2 GB";
    return false;
  }
  // All of the decoder's memory comes from this arena, never from malloc: some of its error
  // paths forget to free what they allocated, and a bad file must not leak.
  std::vector<char> arena;
  std::unique_ptr<stb_vorbis, VorbisCloser> decoder;
  int code = VORBIS__no_error;
  for (size_t size = kFirstArenaBytes; size <= kMaxArenaBytes; size *= 2) {
    arena.assign(size, 0);
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    decoder.reset(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc));
    if (decoder || code != VORBIS_outofmem) break;
  }
  if (!decoder) {
    error = std::string("the Ogg Vorbis data ") + VorbisErrorText(code);
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(decoder.get());
  if (info.channels != 1 && info.channels != 2) {
    error = std::to_string(info.channels) + " channels are not supported (only 1 or 2)";
    return false;
  }
  if (info.sample_rate == 0 || info.sample_rate > 768000u) {
    error = "sample rate " + std::to_string(info.sample_rate) + " is out of range";
    return false;
  }
  AudioClip clip;
  clip.sampleRate = static_cast<int>(info.sample_rate);
  clip.channels = info.channels;
  const unsigned int frames = stb_vorbis_stream_length_in_samples(decoder.get());
  clip.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
  constexpr int kChunkFrames = 4096;
  std::vector<short> chunk(static_cast<size_t>(kChunkFrames * info.channels));
  for (;;) {
    const int got = stb_vorbis_get_samples_short_interleaved(
        decoder.get(), info.channels, chunk.data(), static_cast<int>(chunk.size()));
    if (got <= 0) break;
    clip.samples.insert(clip.samples.end(), chunk.begin(),
                        chunk.begin() + static_cast<ptrdiff_t>(got * info.channels));
  }
  const int late = stb_vorbis_get_error(decoder.get());
  if (late != VORBIS__no_error && late != VORBIS_need_more_data) {
    error = std::string("the Ogg Vorbis data ") + VorbisErrorText(late);
    return false;
  }
  if (clip.samples.empty()) {
    error = "the Ogg Vorbis data has no samples";
    return false;
  }
  clip.SetResourcePath(out.ResourcePath());
  out = std::move(clip);
  return true;
}

}  // namespace engine
