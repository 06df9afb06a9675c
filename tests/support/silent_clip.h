#pragma once
// A mono clip of silence, `seconds` long at 100 frames per second, loaded from `path`: what the
// audio device tests play when only the clip's length and name matter.
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace test_support {

inline std::shared_ptr<const engine::AudioClip> SilentClip(const std::string& path, float seconds) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->sampleRate = 100;
  clip->channels = 1;
  clip->samples.assign(static_cast<size_t>(std::lround(seconds * 100.0f)), 0);
  clip->SetResourcePath(path);
  return clip;
}

}  // namespace test_support
