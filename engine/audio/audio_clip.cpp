/*
 * Turns sound data into clips: a file is read whole, its first four bytes pick the decoder, and a
 * failure at either step makes the file loader return false with a message that starts with the
 * file's shown name.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>

#include "engine/platform/file_read.h"

namespace engine {

float AudioClip::DurationSeconds() const {
  // Divided as double, so a large frame count is not rounded first; 66150 frames at 44100 give
  // 1.5.
  return sampleRate > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / sampleRate) : 0.0f;
}

bool DecodeAudio(std::span<const uint8_t> bytes, AudioClip& out, std::string& error) {
  const auto startsWith = [&bytes](const char* magic) {
    const size_t n = std::strlen(magic);
    // The size is tested first: shorter input, empty included, matches nothing and is not read
    // past its end.
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
  };
  if (startsWith("RIFF")) return DecodeWav(bytes, out, error);
  if (startsWith("OggS")) return DecodeOggVorbis(bytes, out, error);
  error = "neither WAV (RIFF) nor Ogg Vorbis data";
  return false;
}

bool LoadAudioFile(const std::filesystem::path& file, AudioClip& out, std::string& error,
                   std::string_view shownName) {
  const std::string name = shownName.empty() ? file.generic_string() : std::string(shownName);
  std::string text, why_not;
  switch (ReadWholeFile(file, &text, &why_not)) {
    case FileReadStatus::Ok:
      break;
    case FileReadStatus::Missing:
      error = name + ": cannot be opened";
      return false;
    case FileReadStatus::Failed:
      error = name + ": read failed";
      return false;
  }
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string why;
  if (!DecodeAudio(bytes, out, why)) {
    error = name + ": " + why;
    return false;
  }
  return true;
}

}  // namespace engine
