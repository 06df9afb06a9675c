/*
 * Runs two devices side by side: a silent one that exists from the start and hands out the ids,
 * and a real one that Start opens and fills from the silent one's state. Callers hold only silent
 * ids, which Real translates through the pair list before a call reaches the real device.
 */
#include "engine/audio/deferred_audio_device.h"

#include <algorithm>

namespace engine {

bool DeferredAudioDevice::Start() {
  if (real_) return true;
  if (tried_) return false;
  tried_ = true;
  real_ = opener_ ? opener_() : nullptr;
  if (!real_) return false;
  // Set before any source plays, so music restarted below does not begin at the device's default
  // level.
  real_->SetListenerVolume(silent_.ListenerVolume());
  for (Pair& pair : sources_) {
    const NullAudioDevice::Source* state = silent_.Find(pair.ours);
    pair.real = real_->CreateSource();
    if (state == nullptr) continue;
    real_->SetClip(pair.real, state->clip);
    real_->SetLooping(pair.real, state->looping);
    real_->SetMuted(pair.real, state->muted);
    // A clip that plays once has gone on without being heard; only music starts now.
    if (state->playing && state->looping) real_->Play(pair.real);
  }
  return true;
}

// An unknown source gives id 0, which devices ignore by contract, so callers forward the result
// unchecked.
AudioSourceId DeferredAudioDevice::Real(AudioSourceId source) const {
  if (!real_ || !source) return AudioSourceId{};
  for (const Pair& pair : sources_) {
    if (pair.ours == source) return pair.real;
  }
  return AudioSourceId{};
}

AudioSourceId DeferredAudioDevice::CreateSource() {
  const AudioSourceId id = silent_.CreateSource();
  sources_.push_back(Pair{id, real_ ? real_->CreateSource() : AudioSourceId{}});
  return id;
}

void DeferredAudioDevice::DestroySource(AudioSourceId source) {
  // Must run before the pair is erased: afterwards Real would give 0 and the real source would
  // live on.
  if (real_) real_->DestroySource(Real(source));
  silent_.DestroySource(source);
  std::erase_if(sources_, [source](const Pair& pair) { return pair.ours == source; });
}

void DeferredAudioDevice::SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) {
  // The clip is copied here and moved only in the last call; the other order would hand the real
  // device a null clip.
  if (real_) real_->SetClip(Real(source), clip);
  silent_.SetClip(source, std::move(clip));
}

void DeferredAudioDevice::SetLooping(AudioSourceId source, bool looping) {
  if (real_) real_->SetLooping(Real(source), looping);
  silent_.SetLooping(source, looping);
}

void DeferredAudioDevice::SetMuted(AudioSourceId source, bool muted) {
  if (real_) real_->SetMuted(Real(source), muted);
  silent_.SetMuted(source, muted);
}

void DeferredAudioDevice::Play(AudioSourceId source) {
  if (real_) real_->Play(Real(source));
  silent_.Play(source);
}

void DeferredAudioDevice::PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                      float volumeScale, size_t maxVoicesOfClip) {
  // Not kept in the silent copy: its history would grow for the whole session, and a
  // one-shot is never handed over.
  if (real_) real_->PlayOneShot(Real(source), std::move(clip), volumeScale, maxVoicesOfClip);
}

void DeferredAudioDevice::Stop(AudioSourceId source) {
  if (real_) real_->Stop(Real(source));
  silent_.Stop(source);
}

bool DeferredAudioDevice::IsPlaying(AudioSourceId source) const {
  // The two can disagree after Start: a non-looping clip playing at that moment runs on in the
  // silent copy but was never started on the real device.
  return real_ ? real_->IsPlaying(Real(source)) : silent_.IsPlaying(source);
}

void DeferredAudioDevice::SetListenerVolume(float volume) {
  silent_.SetListenerVolume(volume);
  // Reads the volume back so the real device gets the clamped value: 1.5 arrives as 1.
  if (real_) real_->SetListenerVolume(silent_.ListenerVolume());
}

void DeferredAudioDevice::Update(float elapsedSeconds) {
  silent_.Update(elapsedSeconds);
  if (real_) real_->Update(elapsedSeconds);
}

}  // namespace engine
