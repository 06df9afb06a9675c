#include "device/sound_cues.h"

#include <string>

#include "device/sound.h"
#include "engine/scene/world.h"

namespace {

struct CueInfo {
  std::string_view path;
  float volume;
};

CueInfo Info(SoundCue cue) {
  switch (cue) {
    case SoundCue::GateGrow:
      return {"Audio/GateGrow", 1.0f};
    case SoundCue::GateShrink:
      return {"Audio/GateShrink", 1.0f};
    case SoundCue::MemberLost:
      return {"Audio/MemberLost", 0.8f};
    case SoundCue::BarrierPaid:
      return {"Audio/BarrierPaid", 1.0f};
    case SoundCue::Diamond:
      return {"Audio/Diamond", 0.9f};
    case SoundCue::EndlessMarker:
      return {"Audio/EndlessMarker", 0.9f};
    case SoundCue::Egg:
      return {"Audio/Egg", 1.0f};
    case SoundCue::Win:
      return {"Audio/Win", 1.0f};
    case SoundCue::Lose:
      return {"Audio/Lose", 1.0f};
    case SoundCue::Button:
      return {"Audio/Button", 0.8f};
  }
  return {"", 0.0f};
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

void PlayCue(SoundCue cue) {
  // The game's player comes with the first scene; a world without one (a test's own
  // scene) stays silent rather than making one.
  if (!Sound::HasInstance()) return;
  engine::World& world = engine::World::Current();
  if (cue == SoundCue::MemberLost) {
    MemberLostLimit& limit = world.State<MemberLostLimit>();
    const double now = world.Time();
    if (limit.played && now - limit.lastTime < kMemberLostInterval) return;
    limit.played = true;
    limit.lastTime = now;
  }
  const CueInfo info = Info(cue);
  Sound::Instance().PlaySound(std::string(info.path), info.volume);
}
