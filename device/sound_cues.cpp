#include "device/sound_cues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "device/cue_mixer.h"
#include "device/sound.h"
#include "engine/audio/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

struct CueInfo {
  std::string_view path;
  float volume;
  size_t maxVoices;
};

// Volumes: the clips peak just below full scale; these set the effects some 5 dB above the
// music, with room left for a merged cue to be louder.
CueInfo Info(SoundCue cue) {
  switch (cue) {
    case SoundCue::GateGrow:
      return {"Audio/GateGrow", 0.8f, 2};
    case SoundCue::GateShrink:
      return {"Audio/GateShrink", 0.75f, 2};
    case SoundCue::MemberLost:
      return {"Audio/MemberLost", 0.8f, 1};
    case SoundCue::BarrierPaid:
      return {"Audio/BarrierPaid", 0.8f, 1};
    case SoundCue::Diamond:
      return {"Audio/Diamond", 0.8f, 2};
    case SoundCue::EndlessMarker:
      return {"Audio/EndlessMarker", 0.8f, 1};
    case SoundCue::Egg:
      return {"Audio/Egg", 0.75f, 1};
    case SoundCue::Win:
      return {"Audio/Win", 0.75f, 1};
    case SoundCue::Lose:
      return {"Audio/Lose", 0.7f, 1};
    case SoundCue::Button:
      return {"Audio/Button", 0.8f, 1};
  }
  return {"", 0.0f, 1};
}

// The game time of the last member-lost sound; in the world, so each world starts clean.
struct MemberLostLimit {
  bool played = false;
  double lastTime = 0.0;
};

}  // namespace

std::string_view SoundCuePath(SoundCue cue) {
  return Info(cue).path;
}

float SoundCueVolume(SoundCue cue) {
  return Info(cue).volume;
}

size_t SoundCueMaxVoices(SoundCue cue) {
  return Info(cue).maxVoices;
}

void CueMixer::AfterFrame() {
  for (size_t i = 0; i < kSoundCueCount; ++i) {
    const int count = std::exchange(_pending[i], 0);
    if (count == 0 || !Sound::HasInstance()) continue;
    const CueInfo info = Info(static_cast<SoundCue>(i));
    Sound::Instance().PlaySound(info.path, MergedCueVolume(info.volume, count), info.maxVoices);
  }
}

void PreloadCues() {
  engine::World& world = engine::World::Current();
  // The rate limit's record, as it starts (nothing played yet), made now rather than at the
  // first member lost.
  world.State<MemberLostLimit>();
  engine::Resources& resources = engine::Resources::Of(world);
  for (size_t i = 0; i < kSoundCueCount; ++i) {
    const std::string_view path = Info(static_cast<SoundCue>(i)).path;
    // Only what is there (the files AudioClip loads): a missing clip, or one still on its
    // way, is looked up (and reported) when it first plays, as without the preload.
    if (resources.Locate(path, {".ogg", ".wav", ""})) resources.Load<engine::AudioClip>(path);
  }
}

float MergedCueVolume(float volume, int count) {
  if (count <= 1) return volume;
  return std::min(1.0f, volume * std::sqrt(static_cast<float>(count)));
}

void PlayCue(SoundCue cue) {
  // The game's player comes with the first scene; a world without one (a test's own
  // scene) stays silent rather than making one.
  if (!Sound::HasInstance()) return;
  engine::World& world = engine::World::Current();
  CueMixer& mixer = world.System<CueMixer>();  // made with the Sound, so it runs this step
  // A member lost in the step that already has one is merged into it, not rate-limited.
  if (cue == SoundCue::MemberLost && !mixer.Pending(cue)) {
    MemberLostLimit& limit = world.State<MemberLostLimit>();
    const double now = world.Time();
    if (limit.played && now - limit.lastTime < kMemberLostInterval) return;
    limit.played = true;
    limit.lastTime = now;
  }
  mixer.Add(cue);
}
