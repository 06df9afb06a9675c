#pragma once
// An audio device that plays nothing and remembers everything, for headless runs and tests.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

// Playback runs on the time given to Update, so a non-looping clip stops once Update has
// been given its duration, and a one-shot stops sounding likewise.
class NullAudioDevice final : public AudioDevice {
 public:
  struct Source {
    std::shared_ptr<const AudioClip> clip;
    bool looping = false;
    bool muted = false;
    bool playing = false;
    float position = 0.0f;  // seconds into the main clip
    int playCount = 0;      // Play calls that started the main clip
  };
  struct OneShot {
    AudioSourceId source;
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.0f;  // after clamping
    bool muted = false;        // whether the source was muted when it started
    bool tookOver = false;     // it cut short an older one-shot of its clip (the cap)
  };

  // The history and the voices are sized up front: starting a one-shot never allocates
  // (while no more than kVoicesReserved sound at once).
  NullAudioDevice();
  static constexpr size_t kVoicesReserved = 256;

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
  void SetListenerVolume(float volume) override { listener_volume_ = ClampVolume(volume); }
  float ListenerVolume() const override { return listener_volume_; }
  void Update(float elapsedSeconds) override;

  // The state of a live source; nullptr once destroyed or for an unknown id.
  const Source* Find(AudioSourceId source) const;
  size_t SourceCount() const { return sources_.size(); }
  // The resource path of the main clip while it plays, else "".
  std::string PlayingClipPath(AudioSourceId source) const;

  // The one-shots started since creation or the last ClearOneShotHistory, oldest first. A
  // long headless run must not grow: once kOneShotHistoryLimit are kept, the older half is
  // dropped (so at least the last kOneShotHistoryLimit / 2 are always there).
  static constexpr size_t kOneShotHistoryLimit = 4096;
  const std::vector<OneShot>& OneShotsStarted() const { return one_shots_started_; }
  void ClearOneShotHistory() { one_shots_started_.clear(); }
  // One-shots of `source` that are still sounding (of `clip` only, when given).
  size_t SoundingOneShotCount(AudioSourceId source, const AudioClip* clip = nullptr) const;

 private:
  struct Voice {
    AudioSourceId source;
    const AudioClip* clip = nullptr;  // only compared; the history keeps the clip alive
    float remaining = 0.0f;           // seconds
  };
  Source* FindMutable(AudioSourceId source);
  void StopVoicesOf(AudioSourceId source);

  uint32_t next_id_ = 1;
  std::map<uint32_t, Source> sources_;
  std::vector<Voice> voices_;
  std::vector<OneShot> one_shots_started_;
  float listener_volume_ = 1.0f;
};

}  // namespace engine
