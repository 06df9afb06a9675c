#pragma once
// An audio device that stays silent until it is started, then hands everything to the real
// device. Browsers let a page make sound only after the user's first gesture; the game sets
// up its sources and music before that, and they carry over.

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/null_audio_device.h"

namespace engine {

// Until Start, a NullAudioDevice keeps the state the game sets. Start opens the real device
// and gives it every live source with its clip, loop and mute flags, restarts a looping main
// clip that is playing (from its start) and sets the listener volume; one-shots played before
// then are not heard. From then on every call goes to both: the silent copy keeps the ids
// and the state, the real device plays.
class DeferredAudioDevice final : public AudioDevice {
 public:
  // Returns the real device, or nullptr (after saying why) when there is none.
  using Opener = std::function<std::unique_ptr<AudioDevice>()>;
  explicit DeferredAudioDevice(Opener opener) : opener_(std::move(opener)) {}

  // Opens the real device on the first call; true while it is open. A failed open is not
  // tried again: the game goes on silent.
  bool Start();
  bool Started() const { return real_ != nullptr; }

  AudioSourceId CreateSource() override;
  void DestroySource(AudioSourceId source) override;
  bool SourceExists(AudioSourceId source) const override { return silent_.SourceExists(source); }
  void SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) override;
  void SetLooping(AudioSourceId source, bool looping) override;
  void SetMuted(AudioSourceId source, bool muted) override;
  void Play(AudioSourceId source) override;
  void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                   float volumeScale = 1.0f, size_t maxVoicesOfClip = 0) override;
  void Stop(AudioSourceId source) override;
  bool IsPlaying(AudioSourceId source) const override;
  void SetListenerVolume(float volume) override;
  float ListenerVolume() const override { return silent_.ListenerVolume(); }
  void Update(float elapsedSeconds) override;

 private:
  // The real device's id for one of ours; 0 before Start or for an unknown id.
  AudioSourceId Real(AudioSourceId source) const;

  Opener opener_;
  bool tried_ = false;
  NullAudioDevice silent_;
  std::unique_ptr<AudioDevice> real_;
  struct Pair {
    AudioSourceId ours;
    AudioSourceId real;
  };
  std::vector<Pair> sources_;  // every live source, in creation order
};

}  // namespace engine
