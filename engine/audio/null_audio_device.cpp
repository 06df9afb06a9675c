/*
 * Keeps three records: a map of sources by id, a list of one-shot voices still sounding, and a
 * history of one-shots started. Play and PlayOneShot only set this state up; Update alone moves
 * time on, ending clips and voices whose duration has run out. Calls that name an unknown source
 * do nothing or report an empty state. A source may be marked playing only while it holds a clip,
 * since Update and PlayingClipPath dereference that clip unchecked.
 */
#include "engine/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

AudioSourceId NullAudioDevice::CreateSource() {
  const AudioSourceId id{next_id_++};
  sources_.emplace(id.value, Source{});
  return id;
}

void NullAudioDevice::DestroySource(AudioSourceId source) {
  StopVoicesOf(source);
  sources_.erase(source.value);
}

bool NullAudioDevice::SourceExists(AudioSourceId source) const {
  return sources_.count(source.value) != 0;
}

// Stops the main clip even when the same clip is set again; one-shots already sounding go on.
// Clearing `playing` here is what makes a null clip acceptable.
void NullAudioDevice::SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) {
  if (Source* s = FindMutable(source)) {
    s->clip = std::move(clip);
    s->playing = false;
    s->position = 0.0f;
  }
}

void NullAudioDevice::SetLooping(AudioSourceId source, bool looping) {
  if (Source* s = FindMutable(source)) s->looping = looping;
}

void NullAudioDevice::SetMuted(AudioSourceId source, bool muted) {
  if (Source* s = FindMutable(source)) s->muted = muted;
}

void NullAudioDevice::Play(AudioSourceId source) {
  Source* s = FindMutable(source);
  if (s == nullptr || !s->clip) return;
  s->playing = true;
  s->position = 0.0f;
  ++s->playCount;
}

NullAudioDevice::NullAudioDevice() {
  voices_.reserve(kVoicesReserved);
  one_shots_started_.reserve(kOneShotHistoryLimit);
}

void NullAudioDevice::PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                  float volumeScale, size_t maxVoicesOfClip) {
  const Source* s = FindMutable(source);
  if (s == nullptr || !clip) return;
  bool tookOver = false;
  // `clip` is non-null by now, so the count covers this clip alone, and a count of at least 1
  // means the search below finds a voice. With a cap of 2 and two sounding, the older goes and the
  // new one makes two again.
  if (maxVoicesOfClip > 0 && SoundingOneShotCount(source, clip.get()) >= maxVoicesOfClip) {
    // Voices are kept in the order they started: the first of this clip is the oldest.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
      return v.source == source && v.clip == clip.get();
    });
    voices_.erase(oldest);
    tookOver = true;
  }
  voices_.push_back(Voice{source, clip.get(), clip->DurationSeconds()});
  // At 4096 entries the oldest 2048 go in one move, so the shifting cost is not paid on each
  // start.
  if (one_shots_started_.size() >= kOneShotHistoryLimit) {
    const auto half = static_cast<std::ptrdiff_t>(kOneShotHistoryLimit / 2);
    one_shots_started_.erase(one_shots_started_.begin(), one_shots_started_.begin() + half);
  }
  one_shots_started_.push_back(
      OneShot{source, std::move(clip), ClampVolume(volumeScale), s->muted, tookOver});
}

void NullAudioDevice::Stop(AudioSourceId source) {
  Source* s = FindMutable(source);
  if (s == nullptr) return;
  s->playing = false;
  s->position = 0.0f;
  StopVoicesOf(source);
}

bool NullAudioDevice::IsPlaying(AudioSourceId source) const {
  const Source* s = Find(source);
  return s != nullptr && s->playing;
}

void NullAudioDevice::Update(float elapsedSeconds) {
  // A NaN or infinite step would spoil every position it is added to, so it counts as no time, as
  // does a negative one.
  const float dt = std::isfinite(elapsedSeconds) ? std::max(elapsedSeconds, 0.0f) : 0.0f;
  for (auto& [id, s] : sources_) {
    if (!s.playing) continue;
    const float duration = s.clip->DurationSeconds();
    s.position += dt;
    if (s.position < duration) continue;
    // The remainder keeps the overshoot: a 2 s loop at 1.5 s given 5 s more reaches 6.5 and lands
    // on 0.5. A looping clip of zero length stops instead, as fmod by 0 gives NaN.
    if (s.looping && duration > 0.0f) {
      s.position = std::fmod(s.position, duration);
    } else {
      s.playing = false;
      s.position = 0.0f;
    }
  }
  for (Voice& voice : voices_) voice.remaining -= dt;
  // Keeps the survivors in starting order, which PlayOneShot needs to find the oldest.
  std::erase_if(voices_, [](const Voice& voice) { return voice.remaining <= 0.0f; });
}

const NullAudioDevice::Source* NullAudioDevice::Find(AudioSourceId source) const {
  auto it = sources_.find(source.value);
  return it == sources_.end() ? nullptr : &it->second;
}

NullAudioDevice::Source* NullAudioDevice::FindMutable(AudioSourceId source) {
  auto it = sources_.find(source.value);
  return it == sources_.end() ? nullptr : &it->second;
}

std::string NullAudioDevice::PlayingClipPath(AudioSourceId source) const {
  const Source* s = Find(source);
  return s != nullptr && s->playing ? s->clip->ResourcePath() : std::string();
}

size_t NullAudioDevice::SoundingOneShotCount(AudioSourceId source, const AudioClip* clip) const {
  return static_cast<size_t>(
      std::count_if(voices_.begin(), voices_.end(), [source, clip](const Voice& v) {
        return v.source == source && (clip == nullptr || v.clip == clip);
      }));
}

void NullAudioDevice::StopVoicesOf(AudioSourceId source) {
  std::erase_if(voices_, [source](const Voice& voice) { return voice.source == source; });
}

}  // namespace engine
