#include "engine/audio/clip_peaks.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Interpolation between samples at a quarter, a half and three quarters of the way: a sinc
// windowed over kTaps samples around the point (half before, half after), as a true-peak
// meter oversamples four times. Good to about 1 % up to 0.4 of the sample rate.
constexpr int kTaps = 16;
constexpr int kPhases = 3;

struct Interpolator {
  float weights[kPhases][kTaps];
  Interpolator() {
    constexpr double kPi = 3.14159265358979323846;
    for (int p = 0; p < kPhases; ++p) {
      const double t = (p + 1) / 4.0;
      for (int k = 0; k < kTaps; ++k) {
        const double x = t - (k - kTaps / 2 + 1);  // distance to the tap's sample
        const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w = 0.5 + 0.5 * std::cos(kPi * x / (kTaps / 2 + 0.5));  // Hann
        weights[p][k] = static_cast<float>(sinc * w);
      }
    }
  }
};

}  // namespace

ClipPeaks::ClipPeaks(const AudioClip& clip)
    : sample_rate_(clip.sampleRate), frames_(clip.FrameCount()) {
  static const Interpolator interpolator;
  const size_t frames = frames_;
  const size_t channels = static_cast<size_t>(clip.channels);
  if (frames == 0 || sample_rate_ <= 0) return;
  const size_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
  from_block_.assign(blocks, 0.0f);
  for (size_t ch = 0; ch < channels; ++ch) {
    // The channel with silence around it: the clip starts and stops there.
    std::vector<float> x(frames + kTaps, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
      x[f + kTaps / 2 - 1] = static_cast<float>(clip.samples[f * channels + ch]) / 32768.0f;
    }
    for (size_t f = 0; f < frames; ++f) {
      // x[f .. f + kTaps) is centred between sample f and f + 1.
      const float* around = &x[f];
      float peak = std::max(std::abs(around[kTaps / 2 - 1]), std::abs(around[kTaps / 2]));
      for (const auto& w : interpolator.weights) {
        float v = 0.0f;
        for (int k = 0; k < kTaps; ++k) v += w[k] * around[k];
        peak = std::max(peak, std::abs(v));
      }
      float& block = from_block_[f / kBlockFrames];
      block = std::max(block, peak);
    }
  }
  for (size_t b = blocks - 1; b-- > 0;)
    from_block_[b] = std::max(from_block_[b], from_block_[b + 1]);
}

float ClipPeaks::PeakFrom(double seconds) const {
  if (from_block_.empty()) return 0.0f;
  if (!(seconds > 0.0)) return from_block_.front();  // also NaN: the safe answer
  const double frame = seconds * sample_rate_;
  if (frame >= static_cast<double>(frames_)) return 0.0f;
  const double block = std::floor(frame / static_cast<double>(kBlockFrames));
  if (block >= static_cast<double>(from_block_.size())) return 0.0f;
  return from_block_[static_cast<size_t>(block)];
}

}  // namespace engine
