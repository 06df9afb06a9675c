#include "device/sound.h"

#include "device/attached_audio_source.h"
#include "device/cue_mixer.h"
#include "engine/audio/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"

namespace {
engine::AudioDevice& Audio() {
  return engine::Runtime::Of(engine::World::Current()).Audio();
}
}  // namespace

namespace {
engine::AudioSourceId AttachSource(engine::SceneObject& object, bool looping) {
  const engine::AudioSourceId source = object.AddComponent<AttachedAudioSource>()->Source();
  Audio().SetLooping(source, looping);
  return source;
}
}  // namespace

void Sound::OnCreate() {
  MonoSingleton<Sound>::OnCreate();
  // A duplicate that the base step has just removed still attaches its two sources: they
  // stay on its scene object (which the base step keeps) and go with it.
  _bgmSource = AttachSource(Owner(), true);
  _soundSource = AttachSource(Owner(), false);
  if (IsAlive()) GetWorld().System<CueMixer>();
}

void Sound::SetMute(bool value) {
  _mute = value;
  Audio().SetMuted(_bgmSource, value);
  Audio().SetMuted(_soundSource, value);
}

void Sound::SetVolume(float value) {
  Audio().SetListenerVolume(value);
}

float Sound::Volume() const {
  return Audio().ListenerVolume();
}

void Sound::PlaySound(std::string_view resourcesPath, float volume, size_t maxVoices) {
  auto clip = engine::Resources::Of(GetWorld()).Load<engine::AudioClip>(resourcesPath);
  if (!clip || clip->Arriving()) return;  // a path that names no clip (yet) plays nothing
  Audio().PlayOneShot(_soundSource, clip, volume, maxVoices);
}

void Sound::SetBGM(const std::string& bgmResourcesPath) {
  auto clip = engine::Resources::Of(GetWorld()).Load<engine::AudioClip>(bgmResourcesPath);
  _bgmArriving = clip && clip->Arriving();
  if (_bgmArriving) clip = nullptr;
  Audio().SetClip(_bgmSource, clip);  // none: the music source stays silent
  _bgmPath = clip || _bgmArriving ? bgmResourcesPath : std::string();
  if (clip) Audio().Play(_bgmSource);
}

void Sound::OnUpdate() {
  if (_bgmArriving && !engine::Resources::Of(GetWorld()).FilesArriving()) {
    const std::string path = _bgmPath;  // SetBGM replaces it
    SetBGM(path);
  }
}
