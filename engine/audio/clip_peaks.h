#pragma once
// How loud a clip can still get: for every point of it, the highest peak from there to its end,
// the peaks between samples included. What an output limiter needs to know before it lets a
// sound start, and what it may give back as the sound goes on.

#include <cstddef>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class ClipPeaks {
 public:
  // Frames per block: the resolution of PeakFrom.
  static constexpr size_t kBlockFrames = 1024;

  ClipPeaks() = default;
  explicit ClipPeaks(const AudioClip& clip);

  // The highest absolute level (1 = full scale) from `seconds` into the clip to its end,
  // over every channel, never lower than the real one: it starts at the block that holds
  // `seconds`, and between two samples the waveform may rise above both (found at three
  // points between each two by band-limited interpolation, as a true-peak meter does). Never
  // increases as `seconds` grows, so a value taken a while ago still bounds what is left. 0 past
  // the end or for an empty clip.
  float PeakFrom(double seconds) const;
  // The whole clip's peak: PeakFrom(0).
  float Peak() const { return from_block_.empty() ? 0.0f : from_block_.front(); }

 private:
  int sample_rate_ = 0;
  size_t frames_ = 0;
  std::vector<float> from_block_;  // [b]: the peak from block b to the end
};

}  // namespace engine
