/*
 * Plays the game's sounds through OpenAL and keeps their mix under a ceiling worked out in
 * advance. BufferFor uploads a clip and measures its peaks, and SetClip or PlayOneShot attaches
 * that buffer to a source or to a pooled voice. Before an unmuted sound starts, WorstCase adds up
 * what can still sound, the limiter's Attack lowers the gain to fit, and ApplyGains passes it on
 * to AL. Update works the other way: it frees finished voices, lets the gain rise and drops
 * buffers without a clip. Sources and voices share ownership of their clip while buffers_ only
 * watches it, so an expired clip means a buffer nobody uses.
 */
#include "engine/audio/openal/openal_audio_device.h"

#include <algorithm>
#include <limits>

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include "engine/platform/log.h"

namespace engine {

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    error = "no audio output device could be opened";
    return nullptr;
  }
  // No head-related filtering even when the output looks like headphones: the limiter
  // counts on a plain pan, and the game's sounds are not placed in space anyway.
  std::vector<ALCint> attributes;
#ifdef ALC_HRTF_SOFT
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE) {
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  }
#endif
  // The attribute list is read up to a zero, so this must come last, also when nothing was added
  // before it.
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  // A context that was created but could not be made current still has to be destroyed, and before
  // its device is closed.
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "no audio context could be created";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(device, context));
}

OpenAlAudioDevice::OpenAlAudioDevice(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {
  // AL keeps an error until it is read. Clearing it here makes the check in the loop report on
  // alGenSources alone.
  alGetError();
  // Implementations may have fewer sources than asked for: keep what they give.
  for (size_t i = 0; i < kMaxVoices; ++i) {
    ALuint al = 0;
    alGenSources(1, &al);
    if (alGetError() != AL_NO_ERROR) break;
    ConfigureAsFlat(al);
    // voices_ grows only here, so the Voice pointers that FreeVoice hands out later stay valid.
    voices_.push_back(Voice{al});
  }
  if (voices_.empty()) Log("audio: no sources left for one-shot sounds");
}

// Sources and voices go before the buffers, because AL refuses to delete a buffer that is still
// attached. The AL calls need the current context, so it is released only after them, then
// destroyed, and the device is closed last.
OpenAlAudioDevice::~OpenAlAudioDevice() {
  for (auto& [id, source] : sources_) {
    alSourceStop(source.al);
    alDeleteSources(1, &source.al);
  }
  for (Voice& voice : voices_) {
    alSourceStop(voice.al);
    alDeleteSources(1, &voice.al);
  }
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.al);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void OpenAlAudioDevice::ConfigureAsFlat(ALuint source) {
  // At the listener's position and not attenuated: the game's sounds are not placed in space.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  // With no loss over distance, a sound's level depends on its own AL gain and the listener's, the
  // two factors WorstCase reckons with.
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

AudioSourceId OpenAlAudioDevice::CreateSource() {
  alGetError();
  ALuint al = 0;
  alGenSources(1, &al);
  if (alGetError() != AL_NO_ERROR) {
    Log("audio: no more sources can be created");
    return AudioSourceId{};
  }
  ConfigureAsFlat(al);
  // Ids count up from 1, which leaves 0 to mean no source, as returned on failure above.
  const AudioSourceId id{next_id_++};
  sources_.emplace(id.value, Source{al});
  return id;
}

void OpenAlAudioDevice::DestroySource(AudioSourceId source) {
  Source* s = FindSource(source);
  if (s == nullptr) return;
  // The voices refer to their owner by id, so they are released while that id is still in
  // sources_.
  StopVoicesOf(source);
  alSourceStop(s->al);
  alDeleteSources(1, &s->al);
  sources_.erase(source.value);
}

bool OpenAlAudioDevice::SourceExists(AudioSourceId source) const {
  return sources_.count(source.value) != 0;
}

void OpenAlAudioDevice::SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) {
  Source* s = FindSource(source);
  if (s == nullptr) return;
  // A buffer can only be swapped on a source that is not playing.
  alSourceStop(s->al);
  // A null clip and one that cannot be uploaded both give buffer 0, which detaches the old buffer.
  // The clip is then stored as null, and Play does nothing.
  const ALuint buffer = clip ? BufferFor(clip) : 0;
  alSourcei(s->al, AL_BUFFER, static_cast<ALint>(buffer));
  // The old clip is let go only now that AL has dropped its buffer; the other way round, the
  // buffer could lose its owner while still attached.
  s->clip = buffer != 0 ? std::move(clip) : nullptr;
}

void OpenAlAudioDevice::SetLooping(AudioSourceId source, bool looping) {
  Source* s = FindSource(source);
  if (s == nullptr) return;
  // A clip that loops can reach its peak again: the bound grows.
  s->looping = looping;
  alSourcei(s->al, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  if (looping) {
    limiter_.Attack(WorstCase());
    ApplyGains();
  }
}

void OpenAlAudioDevice::SetMuted(AudioSourceId source, bool muted) {
  Source* s = FindSource(source);
  if (s == nullptr) return;
  // Set before WorstCase runs, since it skips muted sources and would otherwise miss the one being
  // unmuted.
  s->muted = muted;
  // Unmuting can only make the mix louder: the limiter looks first.
  limiter_.Attack(WorstCase());
  applied_gain_ = -1.0f;  // this source's gains change whatever the limiter does
  ApplyGains();
}

// Restarts the main clip from its beginning. A muted source still runs, at gain 0, so unmuting it
// later lets it be heard from wherever it has got to.
void OpenAlAudioDevice::Play(AudioSourceId source) {
  Source* s = FindSource(source);
  if (s == nullptr || !s->clip) return;
  alSourceRewind(s->al);  // no longer counted as playing: counted as starting
  // The rewound source is no longer in WorstCase's own sum, so its peak is passed as the extra and
  // counted once.
  if (!s->muted) limiter_.Attack(WorstCase(PeakFrom(*s->clip, 0.0, s->looping)));
  ApplyGains();
  // Set directly because ApplyGains returns early when the limiter's gain has not moved, and a new
  // AL source starts at gain 1 even if the limiter stands at 0.5.
  alSourcef(s->al, AL_GAIN, s->muted ? 0.0f : limiter_.Gain());
  alSourcePlay(s->al);
}

void OpenAlAudioDevice::PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                    float volumeScale, size_t maxVoicesOfClip) {
  Source* s = FindSource(source);
  if (s == nullptr || !clip) return;
  // Comes before FreeVoice so that a clip that cannot play does not cost a running voice, and
  // before PeakFrom, which finds peaks only for uploaded clips.
  const ALuint buffer = BufferFor(clip);
  if (buffer == 0) return;
  // A voice that is taken over is stopped in here, so its old sound no longer counts in the bound
  // below.
  Voice* voice = FreeVoice(source, clip.get(), maxVoicesOfClip);
  if (voice == nullptr) return;
  const float volume = ClampVolume(volumeScale);
  // Everything else is turned down (if it must be) before the new sound starts, and the
  // new sound starts at the lowered gain: no moment goes over the ceiling.
  if (!s->muted) limiter_.Attack(WorstCase(volume * PeakFrom(*clip, 0.0, false)));
  ApplyGains();
  voice->owner = source;
  voice->clip = std::move(clip);
  voice->volumeScale = volume;
  voice->started = ++voice_starts_;
  alSourcei(voice->al, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(voice->al, AL_GAIN, s->muted ? 0.0f : volume * limiter_.Gain());
  alSourcePlay(voice->al);
}

void OpenAlAudioDevice::Stop(AudioSourceId source) {
  Source* s = FindSource(source);
  if (s == nullptr) return;
  alSourceStop(s->al);
  StopVoicesOf(source);
}

// Tells about the main clip only: one-shots of the source do not count, and neither does a paused
// state.
bool OpenAlAudioDevice::IsPlaying(AudioSourceId source) const {
  auto it = sources_.find(source.value);
  if (it == sources_.end()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.al, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudioDevice::SetListenerVolume(float volume) {
  listener_volume_ = ClampVolume(volume);
  // The new volume is already part of WorstCase, so when it goes up the sounds are turned down
  // before the listener gets louder.
  limiter_.Attack(WorstCase());
  ApplyGains();
  alListenerf(AL_GAIN, listener_volume_);
}

void OpenAlAudioDevice::Update(float elapsedSeconds) {
  for (Voice& voice : voices_) {
    if (!voice.owner) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.al, AL_SOURCE_STATE, &state);
    // Releasing the voice also drops its hold on the clip, so DeleteUnusedBuffers can free the
    // buffer in this same call.
    if (state == AL_STOPPED) ReleaseVoice(voice);
  }
  // The bound has only fallen since the last look (what started since went through
  // Attack), so the gain may come back up.
  limiter_.Release(WorstCase(), elapsedSeconds);
  ApplyGains();
  DeleteUnusedBuffers();
}

// A looping clip comes round to its loudest point again, so its whole peak counts wherever it is
// now. A mono clip with a peak of 0.9 gives 0.9 × 0.7072, about 0.64 in each channel.
float OpenAlAudioDevice::PeakFrom(const AudioClip& clip, double seconds, bool looping) const {
  auto it = buffers_.find(&clip);
  // A clip without a buffer does not sound.
  if (it == buffers_.end()) return 0.0f;
  const ClipPeaks& peaks = it->second.peaks;
  const float peak = looping ? peaks.Peak() : peaks.PeakFrom(seconds);
  return peak * (clip.channels == 1 ? kMonoChannelShare : 1.0f);
}

// For example, a stereo source that can still reach 0.8 and a voice at scale 0.5 with a peak of
// 0.6 give 1.1; at listener volume 0.5 the bound is 0.55, and the limiter can stay at 1. Two
// full-scale stereo clips at volume 1 give 2.0, so the gain must drop to 0.841 / 2, about 0.42.
float OpenAlAudioDevice::WorstCase(float extra) const {
  const auto sounding = [](ALuint al, double& offset) {
    ALint state = AL_STOPPED;
    alGetSourcei(al, AL_SOURCE_STATE, &state);
    // A paused sound counts too, as it can go on from its offset.
    if (state != AL_PLAYING && state != AL_PAUSED) return false;
    ALfloat seconds = 0.0f;
    alGetSourcef(al, AL_SEC_OFFSET, &seconds);
    offset = seconds;
    return true;
  };
  float bound = extra;
  for (const auto& [id, source] : sources_) {
    double offset = 0.0;
    if (source.muted || !source.clip || !sounding(source.al, offset)) continue;
    bound += PeakFrom(*source.clip, offset, source.looping);
  }
  for (const Voice& voice : voices_) {
    double offset = 0.0;
    if (!voice.owner || !voice.clip || !sounding(voice.al, offset)) continue;
    auto owner = sources_.find(voice.owner.value);
    if (owner == sources_.end() || owner->second.muted) continue;
    bound += voice.volumeScale * PeakFrom(*voice.clip, offset, false);
  }
  return bound * listener_volume_;
}

void OpenAlAudioDevice::ApplyGains() {
  const float gain = limiter_.Gain();
  // Spares the AL calls while the limiter rests. Code that changes a sound's own gain must
  // therefore write it to AL itself or reset applied_gain_, as SetMuted does.
  if (gain == applied_gain_) return;
  applied_gain_ = gain;
  for (auto& [id, source] : sources_) alSourcef(source.al, AL_GAIN, source.muted ? 0.0f : gain);
  for (Voice& voice : voices_) {
    if (!voice.owner) continue;
    auto owner = sources_.find(voice.owner.value);
    const bool muted = owner == sources_.end() || owner->second.muted;
    alSourcef(voice.al, AL_GAIN, muted ? 0.0f : voice.volumeScale * gain);
  }
}

// A voice that has played out still counts until Update or FreeVoice releases it.
size_t OpenAlAudioDevice::BusyVoiceCount() const {
  size_t busy = 0;
  for (const Voice& voice : voices_) busy += voice.owner ? 1 : 0;
  return busy;
}

ALuint OpenAlAudioDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    // The map is keyed by address, which a new clip may reuse after the old one is freed. The weak
    // pointer tells them apart: it no longer locks once its own clip is gone.
    if (it->second.clip.lock() == clip) return it->second.al;
    // A freed clip's address came back for a new clip; nothing plays the old buffer.
    alDeleteBuffers(1, &it->second.al);
    buffers_.erase(it);
  }
  const size_t bytes = clip->samples.size() * sizeof(int16_t);
  if (clip->samples.empty() || clip->FrameCount() == 0 ||
      bytes > static_cast<size_t>(std::numeric_limits<ALsizei>::max())) {
    Log("audio: clip \"" + clip->ResourcePath() + "\" has no samples that can be played");
    return 0;
  }
  alGetError();
  ALuint al = 0;
  alGenBuffers(1, &al);
  alBufferData(al, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
               clip->samples.data(), static_cast<ALsizei>(bytes), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &al);
    Log("audio: clip \"" + clip->ResourcePath() + "\" could not be uploaded");
    return 0;
  }
  buffers_.emplace(clip.get(), Buffer{clip, al, ClipPeaks(*clip)});
  return al;
}

// Must run with the context current. An expired clip has no source or voice holding it, so its
// buffer is attached nowhere and AL will delete it.
void OpenAlAudioDevice::DeleteUnusedBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.al);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

OpenAlAudioDevice::Source* OpenAlAudioDevice::FindSource(AudioSourceId source) {
  auto it = sources_.find(source.value);
  return it == sources_.end() ? nullptr : &it->second;
}

// The result has already been released, and is null only when the pool is empty. The cap counts
// voices of this clip on this owner, and 0 means no cap: with a cap of 2 and starts 5 and 9 still
// playing, the voice of start 5 is taken even if others are free.
OpenAlAudioDevice::Voice* OpenAlAudioDevice::FreeVoice(AudioSourceId owner, const AudioClip* clip,
                                                       size_t maxVoicesOfClip) {
  if (maxVoicesOfClip > 0) {
    size_t ofClip = 0;
    Voice* oldestOfClip = nullptr;
    for (Voice& voice : voices_) {
      if (voice.owner != owner || voice.clip.get() != clip) continue;
      ALint state = AL_STOPPED;
      alGetSourcei(voice.al, AL_SOURCE_STATE, &state);
      // A voice that has played out must not use up the cap.
      if (state == AL_STOPPED) {
        ReleaseVoice(voice);
        continue;
      }
      ++ofClip;
      if (oldestOfClip == nullptr || voice.started < oldestOfClip->started) oldestOfClip = &voice;
    }
    if (ofClip >= maxVoicesOfClip && oldestOfClip != nullptr) {
      ReleaseVoice(*oldestOfClip);
      return oldestOfClip;
    }
  }
  Voice* oldest = nullptr;
  for (Voice& voice : voices_) {
    if (voice.owner) {
      ALint state = AL_STOPPED;
      alGetSourcei(voice.al, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) ReleaseVoice(voice);
    }
    // Returning at the first free voice means the search for the oldest compares only voices in
    // use.
    if (!voice.owner) return &voice;
    if (oldest == nullptr || voice.started < oldest->started) oldest = &voice;
  }
  if (oldest != nullptr) ReleaseVoice(*oldest);
  return oldest;
}

void OpenAlAudioDevice::ReleaseVoice(Voice& voice) {
  alSourceStop(voice.al);
  // Detaches the buffer before the clip is let go, so that it can be deleted once the clip
  // expires.
  alSourcei(voice.al, AL_BUFFER, 0);
  voice.owner = AudioSourceId{};
  voice.clip.reset();
}

void OpenAlAudioDevice::StopVoicesOf(AudioSourceId source) {
  for (Voice& voice : voices_) {
    if (voice.owner == source) ReleaseVoice(voice);
  }
}

}  // namespace engine
