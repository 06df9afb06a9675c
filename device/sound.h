#pragma once
#include <string>
#include <string_view>

#include "core/mono_singleton.h"
#include "engine/audio/audio_device.h"

// The game's single audio player: one looping music track and any number of overlapping
// one-shot sounds, a mute switch for both, and the global listener volume. Neither the
// mute state nor the volume is saved. The two audio sources are attached to the
// component's scene object (AttachedAudioSource) and are freed with it.
class Sound final : public MonoSingleton<Sound> {
  MS_COMPONENT(Sound)

  void SetMute(bool value);
  bool Mute() const { return _mute; }
  void SetVolume(float value);
  float Volume() const;
  // Plays the clip at `resourcesPath` once, over whatever is playing; with `maxVoices` above
  // 0, at most that many of this clip sound at once (the oldest gives way).
  void PlaySound(std::string_view resourcesPath, float volume, size_t maxVoices = 0);
  // Makes the clip at `bgmResourcesPath` the looping music, from its start. A clip whose
  // file is still arriving is silence until it comes, then starts from its start.
  void SetBGM(const std::string& bgmResourcesPath);
  // The path of the music clip set last, also while its file is arriving; "" when the last
  // SetBGM found no clip.
  const std::string& BgmPath() const { return _bgmPath; }

  engine::AudioSourceId BgmSource() const { return _bgmSource; }
  engine::AudioSourceId SoundSource() const { return _soundSource; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  engine::AudioSourceId _bgmSource;
  engine::AudioSourceId _soundSource;
  bool _mute = false;
  std::string _bgmPath;
  bool _bgmArriving = false;  // the music's file has not come yet: silence until it does
};
