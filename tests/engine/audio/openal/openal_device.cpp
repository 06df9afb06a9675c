// The OpenAL device's output limiter and cap on voices, on OpenAL Soft's null output
// (ALSOFT_DRIVERS=null, set by the test's registration): nothing is heard, but sources play
// in real time, so only what holds at the moment of a call is checked.
#include "engine/audio/openal/openal_audio_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace engine {
namespace {

// A mono clip of one second of a 440 Hz sine at `amplitude` of full scale.
std::shared_ptr<const AudioClip> Tone(const std::string& name, double amplitude) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = 44100;
  clip->channels = 1;
  for (int i = 0; i < 44100; ++i) {
    const double v = amplitude * std::sin(2 * 3.14159265358979 * 440.0 * i / 44100.0);
    clip->samples.push_back(static_cast<int16_t>(std::lround(v * 32767.0)));
  }
  clip->SetResourcePath(name);
  return clip;
}

class OpenAlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device = OpenAlAudioDevice::Open(error);
    if (!device) GTEST_SKIP() << "no OpenAL output: " << error;
  }
  std::unique_ptr<OpenAlAudioDevice> device;
  std::shared_ptr<const AudioClip> loud = Tone("loud", 0.9);
  std::shared_ptr<const AudioClip> soft = Tone("soft", 0.2);
};

// Each loud tone can reach 0.9 × 0.707 in each channel: one leaves the output alone, two or
// more are turned down together to the ceiling, before the one that would go over starts.
TEST_F(OpenAlDevice, TurnsTheMixDownBeforeItCanGoOverTheCeiling) {
  const AudioSourceId shots = device->CreateSource();
  const float each = 0.9f * OpenAlAudioDevice::kMonoChannelShare;
  device->PlayOneShot(shots, loud);
  EXPECT_EQ(device->LimiterGain(), 1.0f);
  for (int sounding = 2; sounding <= 4; ++sounding) {
    device->PlayOneShot(shots, loud);
    EXPECT_NEAR(device->LimiterGain() * each * static_cast<float>(sounding), PeakLimiter::kCeiling,
                0.02f)
        << sounding << " tones";
  }
  // A quieter sound into a full mix lowers the gain again; the volume scale counts.
  const float before = device->LimiterGain();
  device->PlayOneShot(shots, soft, 0.5f);
  EXPECT_LT(device->LimiterGain(), before);
  EXPECT_GT(device->LimiterGain(), before * 0.95f);
  // Once every one-shot has stopped, the gain comes back at the release rate.
  device->Stop(shots);
  const float down = device->LimiterGain();
  device->Update(0.1f);
  EXPECT_NEAR(20.0f * std::log10(device->LimiterGain() / down),
              PeakLimiter::kReleaseDbPerSecond * 0.1f, 0.01f);
  device->Update(10.0f);
  EXPECT_EQ(device->LimiterGain(), 1.0f);
}

// Muted sources and a low listener volume leave room; unmuting looks first.
TEST_F(OpenAlDevice, MutedSoundsAndTheListenerVolumeCount) {
  const AudioSourceId shots = device->CreateSource();
  device->SetMuted(shots, true);
  for (int i = 0; i < 4; ++i) device->PlayOneShot(shots, loud);
  EXPECT_EQ(device->LimiterGain(), 1.0f) << "muted: nothing to limit";
  device->SetListenerVolume(0.25f);
  device->SetMuted(shots, false);
  EXPECT_EQ(device->LimiterGain(), 1.0f) << "4 × 0.64 at a quarter stays under the ceiling";
  device->SetListenerVolume(1.0f);
  EXPECT_LT(device->LimiterGain(), 0.4f);
}

TEST_F(OpenAlDevice, ACapOnVoicesOfAClipKeepsToIt) {
  const AudioSourceId shots = device->CreateSource();
  for (int i = 0; i < 5; ++i) device->PlayOneShot(shots, loud, 1.0f, 2);
  EXPECT_EQ(device->BusyVoiceCount(), 2u);
  device->PlayOneShot(shots, soft, 1.0f, 2);
  EXPECT_EQ(device->BusyVoiceCount(), 3u) << "another clip has its own count";
}

}  // namespace
}  // namespace engine
