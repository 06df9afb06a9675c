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
#include "engine/audio/clip_peaks.h"
#include "engine/audio/peak_limiter.h"

namespace engine {

// Each source owns one AL source for its main clip. One-shots play on a shared pool of AL
// sources ("voices"); when every voice is busy the one started longest ago is taken over.
//
// The output is limited (see PeakLimiter): every AL gain is the sound's own gain times the
// limiter's, which drops before anything starts that could take the mix over the ceiling
// and comes back as the sounds die away.
class OpenAlAudioDevice final : public AudioDevice {
 public:
  static constexpr size_t kMaxVoices = 16;
  // The share of a mono source in each output channel: an equal-power pan of a centred
  // source (Web Audio's panner; OpenAL Soft's stereo panning gives a little less).
  static constexpr float kMonoChannelShare = 0.7072f;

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
                   float volumeScale = 1.0f, size_t maxVoicesOfClip = 0) override;
  void Stop(AudioSourceId source) override;
  bool IsPlaying(AudioSourceId source) const override;
  void SetListenerVolume(float volume) override;
  float ListenerVolume() const override { return listener_volume_; }
  void Update(float elapsedSeconds) override;

  // Voices playing a one-shot now (for tools and diagnostics).
  size_t BusyVoiceCount() const;
  // The output limiter's gain now (1: not limiting).
  float LimiterGain() const { return limiter_.Gain(); }

 private:
  struct Source {
    ALuint al = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps its AL buffer alive while attached
    bool muted = false;
    bool looping = false;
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
    ClipPeaks peaks;
  };

  OpenAlAudioDevice(ALCdevice* device, ALCcontext* context);
  // The AL buffer holding `clip`'s samples, uploaded on first use; 0 if it cannot be made.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void DeleteUnusedBuffers();
  Source* FindSource(AudioSourceId source);
  // A voice for a new one-shot of `clip` on `owner`: with a cap, the oldest of that clip's
  // once the cap is reached; else a free one, or the one started longest ago.
  Voice* FreeVoice(AudioSourceId owner, const AudioClip* clip, size_t maxVoicesOfClip);
  // The highest level the mix can still reach at gain 1 (before the limiter), plus `extra`
  // for a sound about to start. Counts what plays or is about to, unmuted.
  float WorstCase(float extra = 0.0f) const;
  // How loud `clip` can get from `seconds` on, in each output channel, at gain 1.
  float PeakFrom(const AudioClip& clip, double seconds, bool looping) const;
  // Sets every AL gain to its sound's own gain times the limiter's.
  void ApplyGains();
  void ReleaseVoice(Voice& voice);
  void StopVoicesOf(AudioSourceId source);
  static void ConfigureAsFlat(ALuint source);

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  uint32_t next_id_ = 1;
  uint64_t voice_starts_ = 0;
  float listener_volume_ = 1.0f;
  PeakLimiter limiter_;
  float applied_gain_ = 1.0f;  // the limiter gain the AL gains were last set with
  std::map<uint32_t, Source> sources_;
  std::vector<Voice> voices_;
  std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace engine
