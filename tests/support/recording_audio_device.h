#pragma once
// An audio device for tests that plays nothing and writes down, with the game time, every
// clip the game starts: the music (Play of a main clip) and every one-shot.

#include <string>
#include <vector>

#include "engine/audio/null_audio_device.h"
#include "engine/scene/world.h"

namespace testing_support {

class RecordingAudioDevice final : public engine::AudioDevice {
 public:
  struct Start {
    double time = 0.0;   // the world's time when it started
    bool music = false;  // a main clip (Play), else a one-shot
    std::string clip;    // its resource path
    float volume = 1.0f;
    bool muted = false;    // its source was muted
    size_t maxVoices = 0;  // the one-shot's cap on voices of its clip (0: none)
  };

  const std::vector<Start>& Starts() const { return starts_; }
  std::vector<Start> StartsOf(const std::string& clip) const {
    std::vector<Start> out;
    for (const Start& s : starts_) {
      if (s.clip == clip) out.push_back(s);
    }
    return out;
  }
  const engine::NullAudioDevice& State() const { return state_; }

  engine::AudioSourceId CreateSource() override { return state_.CreateSource(); }
  void DestroySource(engine::AudioSourceId s) override { state_.DestroySource(s); }
  bool SourceExists(engine::AudioSourceId s) const override { return state_.SourceExists(s); }
  void SetClip(engine::AudioSourceId s, std::shared_ptr<const engine::AudioClip> c) override {
    state_.SetClip(s, std::move(c));
  }
  void SetLooping(engine::AudioSourceId s, bool looping) override { state_.SetLooping(s, looping); }
  void SetMuted(engine::AudioSourceId s, bool muted) override { state_.SetMuted(s, muted); }
  void Play(engine::AudioSourceId s) override {
    state_.Play(s);
    if (const auto* source = state_.Find(s); source != nullptr && source->clip) {
      starts_.push_back({Now(), true, source->clip->ResourcePath(), 1.0f, source->muted});
    }
  }
  void PlayOneShot(engine::AudioSourceId s, std::shared_ptr<const engine::AudioClip> c,
                   float volume = 1.0f, size_t maxVoicesOfClip = 0) override {
    const auto* source = state_.Find(s);
    if (source != nullptr && c) {
      starts_.push_back({Now(), false, c->ResourcePath(), volume, source->muted, maxVoicesOfClip});
    }
    state_.PlayOneShot(s, std::move(c), volume, maxVoicesOfClip);
  }
  void Stop(engine::AudioSourceId s) override { state_.Stop(s); }
  bool IsPlaying(engine::AudioSourceId s) const override { return state_.IsPlaying(s); }
  void SetListenerVolume(float v) override { state_.SetListenerVolume(v); }
  float ListenerVolume() const override { return state_.ListenerVolume(); }
  void Update(float dt) override { state_.Update(dt); }

 private:
  static double Now() { return engine::World::Current().Time(); }
  engine::NullAudioDevice state_;
  std::vector<Start> starts_;
};

}  // namespace testing_support
