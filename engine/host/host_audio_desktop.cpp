#include <string>

#include "engine/audio/null_audio_device.h"
#include "engine/audio/openal/openal_audio_device.h"
#include "engine/host/host_audio.h"
#include "engine/platform/log.h"

namespace engine {

std::unique_ptr<AudioDevice> OpenHostAudio() {
  std::string error;
  if (auto device = OpenAlAudioDevice::Open(error)) return device;
  Log("audio: " + error + "; playing without sound");
  return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
