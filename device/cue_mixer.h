#pragma once
#include <array>

#include "device/sound_cues.h"
#include "engine/scene/world.h"

// The cues asked for in the current step (PlayCue), played together once the step is over:
// each cue once, at the volume for how many asked for it. Made with the Sound, so that it
// runs from the first step on (a system made during a step joins from the next).
class CueMixer final : public engine::WorldSystem {
 public:
  explicit CueMixer(engine::World& /*world*/) {}
  void Add(SoundCue cue) { ++_pending[static_cast<size_t>(cue)]; }
  bool Pending(SoundCue cue) const { return _pending[static_cast<size_t>(cue)] > 0; }
  void AfterFrame() override;

 private:
  std::array<int, kSoundCueCount> _pending{};
};
