#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/null_audio_device.h"
#include "engine/audio/openal/openal_audio_device.h"
#include "engine/host/host_audio.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// The audio library and the sound system below it write their own diagnostics straight to
// the standard error while a device is opened: on a machine without a sound card (a build
// server, Xvfb) ten lines of them, before the game's one line says what it means. They are
// held in a temporary file for the length of the call and shown only when asked for
// (MORROWSEED_AUDIO_LOG=1). Opening happens once, on the main thread, before the game runs,
// so nothing else writes to the standard error meanwhile.
class HeldStandardError {
 public:
  HeldStandardError() {
    std::fflush(stderr);
    held_ = std::tmpfile();
    saved_ = held_ != nullptr ? ::dup(STDERR_FILENO) : -1;
    if (saved_ >= 0 && ::dup2(::fileno(held_), STDERR_FILENO) < 0) {
      ::close(saved_);
      saved_ = -1;
    }
  }
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

  // Puts the standard error back; returns what was written to it meanwhile.
  std::string Release() {
    std::string text;
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
      std::rewind(held_);
      char buffer[512];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, held_)) > 0) text.append(buffer, n);
    }
    if (held_ != nullptr) {
      std::fclose(held_);
      held_ = nullptr;
    }
    return text;
  }
  ~HeldStandardError() { Release(); }

 private:
  std::FILE* held_ = nullptr;
  int saved_ = -1;
};

bool AudioLibraryLogWanted() {
  const char* wanted = std::getenv("MORROWSEED_AUDIO_LOG");
  return wanted != nullptr && std::string(wanted) == "1";
}

}  // namespace

std::unique_ptr<AudioDevice> OpenHostAudio() {
  std::string error;
  HeldStandardError held;
  std::unique_ptr<AudioDevice> device = OpenAlAudioDevice::Open(error);
  const std::string library_said = held.Release();
  if (!device) {
    Log("audio: " + error + "; playing without sound" +
        (library_said.empty() || AudioLibraryLogWanted()
             ? std::string()
             : " (MORROWSEED_AUDIO_LOG=1 shows the audio library's own messages)"));
  }
  if (AudioLibraryLogWanted()) std::fputs(library_said.c_str(), stderr);
  if (device) return device;
  return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
