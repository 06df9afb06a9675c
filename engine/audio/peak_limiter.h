#pragma once
// The output limiter's gain rule. The mixer cannot be reached sample by sample (OpenAL has no
// hook on its output), so the limiter works from what it knows before anything sounds: the
// worst case of the mix, the sum of the peaks that every sounding clip can still reach at its
// gain (see ClipPeaks). The true peak of a sum is never above the sum of the true peaks, so a
// gain that keeps that bound under the ceiling keeps the output under it, whatever the
// phases. The bound only falls as clips play on; it rises only when something starts,
// unmutes or gets louder, and the caller asks for the new gain before that happens.

namespace engine {

class PeakLimiter {
 public:
  // −1 dBFS true peak, with half a decibel kept for the estimate between samples and the
  // output's resampling.
  static constexpr float kCeiling = 0.841f;  // −1.5 dBFS
  // How fast the gain comes back once the loud moment has passed.
  static constexpr float kReleaseDbPerSecond = 12.0f;

  // The gain for a mix whose worst case at gain 1 is `bound`: at once as low as it must be
  // (bound × gain ≤ kCeiling), never higher than before.
  float Attack(float bound);
  // After `seconds`: the gain rises towards what `bound` allows (at most 1) by at most the
  // release rate, or falls at once if the bound needs it.
  float Release(float bound, float seconds);
  float Gain() const { return gain_; }

  // The highest gain that keeps `bound` under the ceiling, at most 1.
  static float Allowed(float bound);

 private:
  float gain_ = 1.0f;
};

}  // namespace engine
