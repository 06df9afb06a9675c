#include "engine/audio/deferred_audio_device.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/silent_clip.h"

namespace engine {
namespace {

using test_support::SilentClip;

// The real device is a NullAudioDevice the test can look into.
class DeferredAudioDeviceTest : public ::testing::Test {
 protected:
  DeferredAudioDevice device{[this]() -> std::unique_ptr<AudioDevice> {
    ++opens;
    if (!openSucceeds) return nullptr;
    auto made = std::make_unique<NullAudioDevice>();
    real = made.get();
    return made;
  }};
  NullAudioDevice* real = nullptr;
  bool openSucceeds = true;
  int opens = 0;
  std::shared_ptr<const AudioClip> music = SilentClip("music", 4.0f);
  std::shared_ptr<const AudioClip> jingle = SilentClip("jingle", 1.0f);
  std::shared_ptr<const AudioClip> click = SilentClip("click", 0.1f);
};

TEST_F(DeferredAudioDeviceTest, StartHandsTheMusicMuteAndVolumeToTheRealDevice) {
  const AudioSourceId bgm = device.CreateSource();
  const AudioSourceId shots = device.CreateSource();
  const AudioSourceId once = device.CreateSource();
  device.SetLooping(bgm, true);
  device.SetClip(bgm, music);
  device.Play(bgm);
  device.SetMuted(shots, true);
  device.SetClip(once, jingle);
  device.Play(once);  // plays once, before anyone can hear it
  device.PlayOneShot(shots, click);
  device.SetListenerVolume(0.25f);
  device.Update(0.5f);
  EXPECT_TRUE(device.IsPlaying(bgm));
  EXPECT_EQ(opens, 0);

  ASSERT_TRUE(device.Start());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->SourceCount(), 3u);
  EXPECT_FLOAT_EQ(real->ListenerVolume(), 0.25f);
  // The real device's ids are its own; the handed-over sources came in creation order.
  const AudioSourceId realBgm{1}, realShots{2}, realOnce{3};
  EXPECT_EQ(real->PlayingClipPath(realBgm), "music");
  EXPECT_TRUE(real->Find(realBgm)->looping);
  EXPECT_TRUE(real->Find(realShots)->muted);
  EXPECT_FALSE(real->IsPlaying(realOnce));       // its moment has passed
  EXPECT_TRUE(real->OneShotsStarted().empty());  // so has the click's
  EXPECT_TRUE(device.Start());
  EXPECT_EQ(opens, 1);
}

TEST_F(DeferredAudioDeviceTest, AfterStartEveryCallReachesTheRealDevice) {
  const AudioSourceId early = device.CreateSource();
  ASSERT_TRUE(device.Start());
  const AudioSourceId late = device.CreateSource();
  device.PlayOneShot(early, click, 0.5f, 1);
  device.SetClip(late, jingle);
  device.Play(late);
  ASSERT_EQ(real->OneShotsStarted().size(), 1u);
  EXPECT_FLOAT_EQ(real->OneShotsStarted()[0].volumeScale, 0.5f);
  device.PlayOneShot(early, click, 0.5f, 1);  // the cap on voices goes along
  ASSERT_EQ(real->OneShotsStarted().size(), 2u);
  EXPECT_TRUE(real->OneShotsStarted()[1].tookOver);
  EXPECT_TRUE(device.IsPlaying(late));
  device.Update(1.5f);  // the jingle has ended on the real device
  EXPECT_FALSE(device.IsPlaying(late));
  device.DestroySource(early);
  EXPECT_FALSE(device.SourceExists(early));
  EXPECT_EQ(real->SourceCount(), 1u);
  device.PlayOneShot(early, click);  // a dead id does nothing, here or there
  EXPECT_EQ(real->OneShotsStarted().size(), 2u);
}

TEST_F(DeferredAudioDeviceTest, AFailedOpenStaysSilentAndIsNotRetried) {
  openSucceeds = false;
  const AudioSourceId bgm = device.CreateSource();
  device.SetClip(bgm, music);
  device.SetLooping(bgm, true);
  device.Play(bgm);
  EXPECT_FALSE(device.Start());
  EXPECT_FALSE(device.Start());
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(device.Started());
  EXPECT_TRUE(device.IsPlaying(bgm));  // the game sees the state it set
}

}  // namespace
}  // namespace engine
