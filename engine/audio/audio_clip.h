#pragma once
// Decoded sound: 16-bit PCM in memory, from WAV or Ogg Vorbis data.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

// Loaded as an asset from "<path>.ogg" or "<path>.wav" (the first that exists), or from the
// path as given when it already ends in one of those.
class AudioClip {
 public:
  static constexpr std::string_view kAssetKind = "audio clip";
  // A clip that does not load is silence: the template that names it still instantiates.
  static constexpr bool kUnsetWhenNotLoaded = true;
  // nullptr after logging "<file>: <what is wrong>" when nothing loads; while the
  // resources' files are still arriving, a missing file gives a silent stand-in instead
  // (Arriving), which the resources load again once they have come.
  static std::shared_ptr<AudioClip> LoadAsset(Resources& resources, const std::string& path);

  int sampleRate = 0;            // frames per second
  int channels = 0;              // 1 (mono) or 2 (stereo)
  std::vector<int16_t> samples;  // interleaved: left, right, left, ... for stereo

  size_t FrameCount() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  float DurationSeconds() const;

  // The resource path it was loaded from, or any name given by whoever made it.
  const std::string& ResourcePath() const { return resource_path_; }
  void SetResourcePath(std::string path) { resource_path_ = std::move(path); }

  // A stand-in with no sound: its file had not arrived when it was loaded.
  bool Arriving() const { return arriving_; }
  void SetArriving(bool arriving) { arriving_ = arriving; }

 private:
  std::string resource_path_;
  bool arriving_ = false;
};

// RIFF/WAVE with integer PCM, 8 or 16 bits, mono or stereo (WAVE_FORMAT_EXTENSIBLE with a
// PCM sub-format too); 8-bit samples are widened to 16 bits. On failure returns false and
// says what is wrong ("no \"data\" chunk", "24-bit samples are not supported", ...).
bool DecodeWav(std::span<const uint8_t> bytes, AudioClip& out, std::string& error);

// Ogg Vorbis, mono or stereo.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, AudioClip& out, std::string& error);

// WAV or Ogg Vorbis, told apart by their first bytes.
bool DecodeAudio(std::span<const uint8_t> bytes, AudioClip& out, std::string& error);

// Reads and decodes a file; messages start with `shownName`, or with the file's path when
// that is empty.
bool LoadAudioFile(const std::filesystem::path& file, AudioClip& out, std::string& error,
                   std::string_view shownName = {});

}  // namespace engine
