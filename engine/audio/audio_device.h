#pragma once
// The audio output interface. The host picks the backend (OpenAL, or the null device for
// headless runs and tests); game code only sees this interface.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

// A source made by one device. Ids count up from 1 and are never reused by that device, so a
// destroyed source's id stays dead; 0 is "no source".
struct AudioSourceId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(AudioSourceId, AudioSourceId) = default;
};

// A non-positional (2D) sound source with one main clip and any number of overlapping
// one-shots. Calls with an id that is not alive (destroyed, 0, or of another device) do
// nothing; a clip of nullptr plays nothing.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual AudioSourceId CreateSource() = 0;
  // Stops the source's main clip and its one-shots.
  virtual void DestroySource(AudioSourceId source) = 0;
  virtual bool SourceExists(AudioSourceId source) const = 0;

  // Sets the main clip; stops the main clip if it was playing (one-shots go on).
  virtual void SetClip(AudioSourceId source, std::shared_ptr<const AudioClip> clip) = 0;
  // Whether the main clip starts over when it ends. Takes effect at once, also while playing.
  virtual void SetLooping(AudioSourceId source, bool looping) = 0;
  // A muted source plays on in silence, one-shots included; unmuting makes it heard again
  // where it has got to.
  virtual void SetMuted(AudioSourceId source, bool muted) = 0;

  // Plays the main clip from its start (restarting it if it is playing).
  virtual void Play(AudioSourceId source) = 0;
  // Plays `clip` once on top of whatever the source plays, at `volumeScale` (clamped to
  // [0, 1]); overlapping one-shots all sound. The source's mute applies. With
  // `maxVoicesOfClip` above 0, at most that many one-shots of this clip sound on the source
  // at once: the one started longest ago gives way to the new one.
  virtual void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                           float volumeScale = 1.0f, size_t maxVoicesOfClip = 0) = 0;
  // Stops the main clip and the source's one-shots.
  virtual void Stop(AudioSourceId source) = 0;
  // Whether the main clip is playing (muted or not).
  virtual bool IsPlaying(AudioSourceId source) const = 0;

  // The master volume in [0, 1] (values outside are clamped).
  virtual void SetListenerVolume(float volume) = 0;
  virtual float ListenerVolume() const = 0;

  // Once per frame with the frame time: lets the backend reclaim finished one-shots. Backends
  // that play in real time ignore the time; the null device advances its playback by it.
  virtual void Update(float elapsedSeconds) = 0;
};

// v clamped to [0, 1]; NaN gives 0.
inline float ClampVolume(float v) {
  return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

}  // namespace engine
