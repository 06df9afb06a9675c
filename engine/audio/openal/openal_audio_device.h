#pragma once
// The OpenAL backend (desktop: OpenAL Soft; web: Emscripten's OpenAL on Web Audio).

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

// Each source owns one AL source for its main clip. One-shots play on a shared pool of AL
// sources ("voices"); when every voice is busy the one started longest ago is taken over.
class OpenAlAudioDevice final : public AudioDevice {
 public:
  static constexpr size_t kMaxVoices = 16;

  // Opens the default output device; nullptr with `error` set when there is none, so that
  // the host can fall back to the null device.
  static std::unique_ptr<OpenAlAudioDevice> Open(std::string& error);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  AudioSourceId CreateSource() override;
  void DestroySource(AudioSourceId source) override;
  bool SourceExists(AudioSourceId source) const override;
  void SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) override;
  void SetLooping(AudioSourceId source, bool looping) override;
  void SetMuted(AudioSourceId source, bool muted) override;
  void Play(AudioSourceId source) override;
  void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                   float volumeScale = 1.0f) override;
  void Stop(AudioSourceId source) override;
  bool IsPlaying(AudioSourceId source) const override;
  void SetListenerVolume(float volume) override;
  float ListenerVolume() const override { return listenerVolume_; }
  void Update(float elapsedSeconds) override;

  // Voices playing a one-shot now (for tools and diagnostics).
  size_t BusyVoiceCount() const;

 private:
  struct Source {
    ALuint al = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps its AL buffer alive while attached
    bool muted = false;
  };
  struct Voice {
    ALuint al = 0;
    AudioSourceId owner;                    // 0 while free
    std::shared_ptr<const AudioClip> clip;  // keeps its AL buffer alive while attached
    float volumeScale = 1.0f;
    uint64_t started = 0;  // order of starting, to pick the oldest
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;  // expired: nothing plays the buffer any more
    ALuint al = 0;
  };

  OpenAlAudioDevice(ALCdevice* device, ALCcontext* context);
  // The AL buffer holding `clip`'s samples, uploaded on first use; 0 if it cannot be made.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void DeleteUnusedBuffers();
  Source* FindSource(AudioSourceId source);
  Voice* FreeVoice();
  void ReleaseVoice(Voice& voice);
  void StopVoicesOf(AudioSourceId source);
  static void ConfigureAsFlat(ALuint source);

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  uint32_t nextId_ = 1;
  uint64_t voiceStarts_ = 0;
  float listenerVolume_ = 1.0f;
  std::map<uint32_t, Source> sources_;
  std::vector<Voice> voices_;
  std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace engine
