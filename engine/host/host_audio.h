#pragma once
// The audio output of an interactive host. The host picks it; game code only sees the
// AudioDevice interface.

#include <memory>

#include "engine/audio/audio_device.h"

namespace engine {

// Desktop: OpenAL on the default output device, opened at once. Web: OpenAL on Web Audio,
// opened at the page's first user gesture (browsers refuse sound before one); silent until
// then. When no output can be opened: one log line, and the game plays silent.
std::unique_ptr<AudioDevice> OpenHostAudio();

}  // namespace engine
