#include "engine/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

float PeakLimiter::Allowed(float bound) {
  // A NaN bound is treated as the worst: silence rather than a clipped output.
  if (!(bound >= 0.0f)) return 0.0f;
  return bound > kCeiling ? kCeiling / bound : 1.0f;
}

float PeakLimiter::Attack(float bound) {
  gain_ = std::min(gain_, Allowed(bound));
  return gain_;
}

float PeakLimiter::Release(float bound, float seconds) {
  const float allowed = Allowed(bound);
  const float dt = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  const float rise = std::pow(10.0f, kReleaseDbPerSecond * dt / 20.0f);
  // From a gain of 0 (after a NaN bound) it still comes back.
  gain_ = std::min(allowed, std::max(gain_, 0.001f) * rise);
  return gain_;
}

}  // namespace engine
