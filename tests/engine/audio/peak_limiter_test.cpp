// The output limiter's rule and the clip peaks it works from.
#include "engine/audio/peak_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/clip_peaks.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A mono clip at 8 kHz of `seconds` of a sine of `hz` at `amplitude` (of full scale),
// starting at `phase`, fading linearly to `endAmplitude` when given.
AudioClip Sine(double seconds, double hz, double amplitude, double phase = 0.0,
               double endAmplitude = -1.0) {
  AudioClip clip;
  clip.sampleRate = 8000;
  clip.channels = 1;
  const int frames = static_cast<int>(seconds * clip.sampleRate);
  const double end = endAmplitude < 0.0 ? amplitude : endAmplitude;
  for (int i = 0; i < frames; ++i) {
    const double a = amplitude + (end - amplitude) * i / frames;
    const double v = a * std::sin(2 * kPi * hz * i / clip.sampleRate + phase);
    clip.samples.push_back(static_cast<int16_t>(std::lround(v * 32767.0)));
  }
  return clip;
}

TEST(ClipPeaks, FindTheTruePeakBetweenSamples) {
  // A quarter of the rate, 45 degrees off: every sample is at 0.707 of the waveform's peak.
  const AudioClip clip = Sine(0.5, 2000.0, 0.8, kPi / 4);
  float samplePeak = 0.0f;
  for (int16_t s : clip.samples) samplePeak = std::max(samplePeak, std::abs(s / 32768.0f));
  EXPECT_NEAR(samplePeak, 0.8f * 0.7071f, 0.01f);
  const ClipPeaks peaks(clip);
  EXPECT_GE(peaks.Peak(), 0.8f * 0.97f) << "misses the peak between samples";
  EXPECT_LE(peaks.Peak(), 0.8f * 1.1f);
  // A low tone's peaks are on the samples: no great over-estimate either.
  EXPECT_NEAR(ClipPeaks(Sine(0.5, 100.0, 0.5)).Peak(), 0.5f, 0.01f);
}

TEST(ClipPeaks, WhatIsLeftOnlyGetsQuieterAndEndsInSilence) {
  const AudioClip clip = Sine(1.0, 440.0, 0.9, 0.0, 0.1);  // a fade from 0.9 to 0.1
  const ClipPeaks peaks(clip);
  float before = peaks.PeakFrom(0.0);
  EXPECT_NEAR(before, 0.9f, 0.02f);
  for (double t = 0.05; t < 1.0; t += 0.05) {
    const float now = peaks.PeakFrom(t);
    EXPECT_LE(now, before) << t;
    // Never below what is really left: the level at t of the fade.
    EXPECT_GE(now, 0.9f - 0.8f * static_cast<float>(t) - 0.01f) << t;
    before = now;
  }
  EXPECT_LT(peaks.PeakFrom(0.9), 0.25f);
  EXPECT_EQ(peaks.PeakFrom(1.01), 0.0f);
  EXPECT_EQ(peaks.PeakFrom(-1.0), peaks.Peak());
  EXPECT_EQ(peaks.PeakFrom(std::numeric_limits<double>::quiet_NaN()), peaks.Peak());
  EXPECT_EQ(ClipPeaks(AudioClip{}).Peak(), 0.0f);
}

TEST(PeakLimiter, DropsAtOnceAndComesBackAtTheReleaseRate) {
  PeakLimiter limiter;
  EXPECT_EQ(limiter.Attack(0.5f), 1.0f) << "a mix under the ceiling is left alone";
  const float down = limiter.Attack(2.0f * PeakLimiter::kCeiling);
  EXPECT_FLOAT_EQ(down, 0.5f);
  EXPECT_FLOAT_EQ(limiter.Attack(0.1f), 0.5f) << "an attack never raises the gain";
  // The loud sound ends: back up by kReleaseDbPerSecond, no faster, never above 1.
  const float up = limiter.Release(0.1f, 0.25f);
  EXPECT_NEAR(20.0f * std::log10(up / down), PeakLimiter::kReleaseDbPerSecond * 0.25f, 1e-3f);
  EXPECT_EQ(limiter.Release(0.1f, 10.0f), 1.0f);
  // A release while the mix is still loud holds the gain where the bound needs it.
  limiter.Attack(4.0f);
  EXPECT_FLOAT_EQ(limiter.Release(2.0f, 10.0f), PeakLimiter::kCeiling / 2.0f);
  // And a bound that grew without an attack is met at once.
  EXPECT_FLOAT_EQ(limiter.Release(8.0f, 0.01f), PeakLimiter::kCeiling / 8.0f);
}

TEST(PeakLimiter, KeepsAnyBoundUnderTheCeilingAndSurvivesNonsense) {
  for (float bound : {0.0f, 0.3f, 0.841f, 0.9f, 1.5f, 3.0f, 16.0f}) {
    PeakLimiter limiter;
    const float gain = limiter.Attack(bound);
    EXPECT_LE(bound * gain, PeakLimiter::kCeiling * 1.0001f) << bound;
    EXPECT_LE(gain, 1.0f) << bound;
  }
  PeakLimiter limiter;
  EXPECT_EQ(limiter.Attack(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_GT(limiter.Release(0.5f, 1.0f), 0.0f) << "silence is not for ever";
  EXPECT_EQ(limiter.Release(0.5f, std::numeric_limits<float>::infinity()),
            limiter.Release(0.5f, 0.0f));
}

}  // namespace
}  // namespace engine
