// Ogg Vorbis decoding through libvorbisfile, the reference decoder, which checks every field
// of the stream it reads. The clip is read from memory through the library's callbacks.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/audio/audio_clip.h"
#if MS_VORBIS_TRACKED_MEMORY
#include "engine/audio/vorbis_memory.h"
#endif

namespace engine {
namespace {

// A clip is a sound of the game, never a long recording: anything past this is refused
// before it can fill the memory (a few bytes of stream may stand for thousands of samples).
constexpr size_t kMaxFrames = size_t{48000} * 60 * 10;
constexpr long kMaxSampleRate = 768000;

struct MemoryStream {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* stream = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const size_t left = stream->bytes.size() - stream->at;
  const size_t items = std::min(count, left / size);
  if (items > 0) std::memcpy(out, stream->bytes.data() + stream->at, items * size);
  stream->at += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(source);
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<ogg_int64_t>(stream->at);
      break;
    case SEEK_END:
      base = static_cast<ogg_int64_t>(stream->bytes.size());
      break;
    default:
      return -1;
  }
  const ogg_int64_t size = static_cast<ogg_int64_t>(stream->bytes.size());
  if (offset < -base || offset > size - base) return -1;
  stream->at = static_cast<size_t>(base + offset);
  return 0;
}

long TellMemory(void* source) {
  return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

const char* VorbisErrorText(long code) {
  switch (code) {
    case OV_EREAD:
      return "cannot be read";
    case OV_ENOTVORBIS:
      return "is not Vorbis data";
    case OV_EVERSION:
      return "has an unknown Vorbis version";
    case OV_EBADHEADER:
      return "has a broken Vorbis header";
    case OV_EBADLINK:
      return "has a broken link between its streams";
    case OV_EFAULT:
    case OV_EIMPL:
      return "uses a Vorbis feature that is not supported";
    default:
      return "cannot be decoded";
  }
}

// Closes the decoder whichever way the decode ends.
class VorbisFile {
 public:
  VorbisFile() { std::memset(&file_, 0, sizeof file_); }
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  // The first bytes are handed over as already read: the page reader then starts on a
  // buffer of its own, never on the null one it would otherwise offset (undefined
  // behaviour) before its first read.
  int Open(MemoryStream& stream) {
    const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    constexpr size_t kFirstBytes = 4096;
    const size_t first = std::min(kFirstBytes, stream.bytes.size());
    stream.at = first;
    // The library takes the bytes as char* but only copies them.
    char* initial = const_cast<char*>(reinterpret_cast<const char*>(stream.bytes.data()));
    const int code =
        ov_open_callbacks(&stream, &file_, initial, static_cast<long>(first), callbacks);
    open_ = code == 0;
    return code;
  }
  OggVorbis_File* get() { return &file_; }

 private:
  OggVorbis_File file_;
  bool open_ = false;
};

}  // namespace

bool DecodeOggVorbis(std::span<const uint8_t> bytes, AudioClip& out, std::string& error) {
  if (bytes.size() > static_cast<size_t>(LONG_MAX)) {
    error = "Ogg Vorbis data too large";
    return false;
  }
  // The shortest Ogg page header.
  constexpr size_t kOggPageHeaderBytes = 27;
  if (bytes.size() < kOggPageHeaderBytes) {
    error = "the Ogg Vorbis data is cut short (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
#if MS_VORBIS_TRACKED_MEMORY
  // Declared before the decoder, so it ends after it: frees what the decoder did not.
  const VorbisMemoryScope memory;
#endif
  MemoryStream stream{bytes};
  VorbisFile file;
  if (const int code = file.Open(stream); code != 0) {
    error = std::string("the Ogg Vorbis data ") + VorbisErrorText(code);
    return false;
  }
  const vorbis_info* info = ov_info(file.get(), -1);
  if (info == nullptr) {
    error = "the Ogg Vorbis data has no stream information";
    return false;
  }
  if (info->channels != 1 && info->channels != 2) {
    error = std::to_string(info->channels) + " channels are not supported (only 1 or 2)";
    return false;
  }
  if (info->rate <= 0 || info->rate > kMaxSampleRate) {
    error = "sample rate " + std::to_string(info->rate) + " is out of range";
    return false;
  }
  AudioClip clip;
  clip.sampleRate = static_cast<int>(info->rate);
  clip.channels = info->channels;
  const size_t maxSamples = kMaxFrames * static_cast<size_t>(clip.channels);

  char chunk[16384];
  for (;;) {
    int section = 0;
    const long got = ov_read(file.get(), chunk, sizeof chunk, 0, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: the decoder resynchronises
    if (got < 0) {
      error = std::string("the Ogg Vorbis data ") + VorbisErrorText(got);
      return false;
    }
    // A chained stream may change its format midway; the clip has one.
    const vorbis_info* now = ov_info(file.get(), section);
    if (now == nullptr || now->channels != clip.channels || now->rate != info->rate) {
      error = "the Ogg Vorbis data changes its channels or sample rate midway";
      return false;
    }
    const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
    if (clip.samples.size() + samples > maxSamples) {
      error = "the Ogg Vorbis data is longer than " + std::to_string(kMaxFrames / 48000 / 60) +
              " minutes";
      return false;
    }
    const size_t before = clip.samples.size();
    clip.samples.resize(before + samples);
    std::memcpy(clip.samples.data() + before, chunk, samples * sizeof(int16_t));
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
