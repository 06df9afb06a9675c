/*
 * Checks the bookkeeping of an audio device that can be inspected: which sources exist, where a
 * main clip stands, which one-shots still sound and which were started. Tests feed time by hand
 * through Update, so the expected states follow from clip lengths and the sum of the steps. Two
 * views of one-shots are compared throughout: the count still sounding, which falls as clips end,
 * and the history of starts, which keeps entries after their sound is over.
 */
#include "engine/audio/null_audio_device.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/allocation_counter.h"
#include "tests/support/silent_clip.h"

namespace engine {
namespace {

using test_support::SilentClip;

class NullAudioDeviceTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so source ids, the one-shot history and the
  // listener volume start afresh every time.
  NullAudioDevice device;
  // The time arithmetic in the tests rests on these lengths, 2 s and 0.5 s; changing either moves
  // the expected ends and counts.
  std::shared_ptr<const AudioClip> music = SilentClip("music/theme", 2.0f);
  std::shared_ptr<const AudioClip> coin = SilentClip("sfx/coin", 0.5f);
};

TEST_F(NullAudioDeviceTest, SourceIdsAreNeverReusedAndDeadIdsAreIgnored) {
  const AudioSourceId a = device.CreateSource();
  const AudioSourceId b = device.CreateSource();
  EXPECT_TRUE(a);
  EXPECT_NE(a, b);
  device.DestroySource(a);
  EXPECT_FALSE(device.SourceExists(a));
  EXPECT_EQ(device.Find(a), nullptr);
  const AudioSourceId c = device.CreateSource();
  EXPECT_NE(c, a);

  // Nothing of this may bring `a` back or touch the live sources.
  for (AudioSourceId dead : {a, AudioSourceId{}, AudioSourceId{999}}) {
    // Three kinds of dead id take the same path: one destroyed, one default-constructed and one
    // that was not handed out here.
    device.SetClip(dead, music);
    device.SetMuted(dead, true);
    device.Play(dead);
    device.PlayOneShot(dead, coin);
    device.Stop(dead);
    device.DestroySource(dead);
    EXPECT_FALSE(device.IsPlaying(dead));
  }
  // Three sources were created and one destroyed, so `b` and `c` remain; the second DestroySource
  // on `a` must not lower the count again.
  EXPECT_EQ(device.SourceCount(), 2u);
  EXPECT_TRUE(device.OneShotsStarted().empty());
  EXPECT_FALSE(device.Find(b)->muted);
}

TEST_F(NullAudioDeviceTest, MainClipPlaysFromTheStartAndStopsAtItsEndUnlessLooping) {
  const AudioSourceId source = device.CreateSource();
  device.Play(source);
  EXPECT_FALSE(device.IsPlaying(source)) << "no clip, nothing to play";

  device.SetClip(source, music);
  device.Play(source);
  EXPECT_EQ(device.PlayingClipPath(source), "music/theme");
  device.Update(1.5f);
  EXPECT_FLOAT_EQ(device.Find(source)->position, 1.5f);
  device.Play(source);  // restarts
  EXPECT_EQ(device.Find(source)->position, 0.0f);
  EXPECT_EQ(device.Find(source)->playCount, 2);
  // Without the restart the position would now be 3.0 s, past the end of the 2 s clip; with it,
  // playback stands at 1.5 s and goes on.
  device.Update(1.5f);
  EXPECT_TRUE(device.IsPlaying(source));
  // This lands exactly on 2.0 s: reaching the length already counts as the end.
  device.Update(0.5f);
  EXPECT_FALSE(device.IsPlaying(source));
  EXPECT_EQ(device.PlayingClipPath(source), "");

  // The clip stays assigned after it has ended, so Play works again without another SetClip.
  device.SetLooping(source, true);
  device.Play(source);
  device.Update(2.5f);
  EXPECT_TRUE(device.IsPlaying(source));
  // Looping carries the overshoot into the next round, 2.5 - 2.0 = 0.5 s, rather than starting
  // again at 0.
  EXPECT_FLOAT_EQ(device.Find(source)->position, 0.5f);
}

TEST_F(NullAudioDeviceTest, ChangingTheClipStopsTheMainClipButNotOneShots) {
  const AudioSourceId source = device.CreateSource();
  device.SetClip(source, music);
  device.Play(source);
  device.PlayOneShot(source, coin);
  device.SetClip(source, coin);
  EXPECT_FALSE(device.IsPlaying(source));
  // The one left is the coin started by PlayOneShot; SetClip with the same clip starts nothing by
  // itself.
  EXPECT_EQ(device.SoundingOneShotCount(source), 1u);
}

TEST_F(NullAudioDeviceTest, MutedSourcesPlayOnSilentlyAndOneShotsRecordTheMute) {
  const AudioSourceId source = device.CreateSource();
  device.SetClip(source, music);
  device.Play(source);
  device.SetMuted(source, true);
  EXPECT_TRUE(device.IsPlaying(source));
  EXPECT_TRUE(device.Find(source)->muted);
  device.PlayOneShot(source, coin);
  // The history holds the mute as it was when the shot started, so unmuting here must not alter
  // the first entry.
  device.SetMuted(source, false);
  device.PlayOneShot(source, coin);
  ASSERT_EQ(device.OneShotsStarted().size(), 2u);
  EXPECT_TRUE(device.OneShotsStarted()[0].muted);
  EXPECT_FALSE(device.OneShotsStarted()[1].muted);
}

TEST_F(NullAudioDeviceTest, OneShotsOverlapAndEndWithTheirClips) {
  const AudioSourceId source = device.CreateSource();
  const AudioSourceId other = device.CreateSource();
  device.PlayOneShot(source, coin, 0.5f);
  device.Update(0.25f);
  device.PlayOneShot(source, coin);
  device.PlayOneShot(source, music);
  device.PlayOneShot(other, coin);
  // A null clip is neither sounded nor recorded, which is why the history below has four entries
  // and not five.
  device.PlayOneShot(source, nullptr);
  EXPECT_EQ(device.SoundingOneShotCount(source), 3u);
  device.Update(0.25f);  // the first coin ends
  EXPECT_EQ(device.SoundingOneShotCount(source), 2u);
  device.Update(0.25f);  // the second coin ends
  // At 0.75 s only the music is left on this source; the coin on `other` started at 0.25 s and has
  // ended too.
  EXPECT_EQ(device.SoundingOneShotCount(source), 1u);
  EXPECT_EQ(device.SoundingOneShotCount(other), 0u);
  EXPECT_FALSE(device.IsPlaying(source)) << "one-shots are not the main clip";

  const auto& started = device.OneShotsStarted();
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[0].clip->ResourcePath(), "sfx/coin");
  EXPECT_EQ(started[0].volumeScale, 0.5f);
  EXPECT_EQ(started[2].clip, music);
  EXPECT_EQ(started[3].source, other);
  device.ClearOneShotHistory();
  EXPECT_TRUE(device.OneShotsStarted().empty());
}

// A cap on voices counts the one clip on the one source: the oldest of them gives way, the
// others (another clip, another source, the same clip without a cap) are left alone.
TEST_F(NullAudioDeviceTest, ACapOnVoicesOfAClipCutsItsOldestShort) {
  const AudioSourceId source = device.CreateSource();
  const AudioSourceId other = device.CreateSource();
  device.PlayOneShot(source, coin, 1.0f, 2);
  device.Update(0.1f);
  device.PlayOneShot(source, coin, 1.0f, 2);
  device.PlayOneShot(source, music, 1.0f, 2);
  device.PlayOneShot(other, coin, 1.0f, 2);
  EXPECT_EQ(device.SoundingOneShotCount(source, coin.get()), 2u);
  device.Update(0.1f);
  device.PlayOneShot(source, coin, 1.0f, 2);  // the first coin gives way
  EXPECT_EQ(device.SoundingOneShotCount(source, coin.get()), 2u);
  // Two coins and the music, which the coin's cap does not count.
  EXPECT_EQ(device.SoundingOneShotCount(source), 3u);
  EXPECT_EQ(device.SoundingOneShotCount(other, coin.get()), 1u);
  // The one that gave way was the oldest: at 0.65 s the second has ended, the third plays on.
  device.Update(0.45f);
  EXPECT_EQ(device.SoundingOneShotCount(source, coin.get()), 1u);
  // Without a cap (0) the clip stacks freely.
  for (int i = 0; i < 4; ++i) device.PlayOneShot(source, coin);
  // The third capped coin, 0.45 s old, plus the four just started.
  EXPECT_EQ(device.SoundingOneShotCount(source, coin.get()), 5u);
  const auto& started = device.OneShotsStarted();
  // In order of starting: two coins, the music, the other source's coin, the coin that took over
  // at index 4, then four uncapped coins from index 5. A shot that was cut short keeps its entry.
  ASSERT_EQ(started.size(), 9u);
  EXPECT_FALSE(started[1].tookOver);
  EXPECT_TRUE(started[4].tookOver);
  EXPECT_FALSE(started[5].tookOver);
}

TEST_F(NullAudioDeviceTest, StopAndDestroyEndOneShotsOfThatSourceOnly) {
  const AudioSourceId a = device.CreateSource();
  const AudioSourceId b = device.CreateSource();
  device.SetClip(a, music);
  device.Play(a);
  device.PlayOneShot(a, coin);
  device.PlayOneShot(b, coin);
  device.Stop(a);
  EXPECT_FALSE(device.IsPlaying(a));
  // Stop ends the source's one-shots as well as its main clip, whereas SetClip ends only the main
  // clip.
  EXPECT_EQ(device.SoundingOneShotCount(a), 0u);
  EXPECT_EQ(device.SoundingOneShotCount(b), 1u);
  device.DestroySource(b);
  EXPECT_EQ(device.SoundingOneShotCount(b), 0u);
}

TEST_F(NullAudioDeviceTest, TheOneShotHistoryStaysBoundedAndKeepsTheLatest) {
  const AudioSourceId shots = device.CreateSource();
  const size_t limit = NullAudioDevice::kOneShotHistoryLimit;
  for (size_t i = 0; i < 3 * limit; ++i) {
    // The volume scale alternates between 0 and 1, so the last entry can be told from the one
    // before it.
    device.PlayOneShot(shots, coin, static_cast<float>(i % 2));
    device.Update(1.0f);  // each ends before the next
  }
  const auto& history = device.OneShotsStarted();
  EXPECT_LE(history.size(), limit);
  // Trimming may drop old entries in bulk, but at least half the limit must remain.
  EXPECT_GE(history.size(), limit / 2);
  EXPECT_FLOAT_EQ(history.back().volumeScale, static_cast<float>((3 * limit - 1) % 2));
}

// A headless run's frames start one-shots, overlapping and capped, past the history's
// trimming: none of it allocates.
TEST_F(NullAudioDeviceTest, StartingOneShotsNeverAllocates) {
  // Sources are created outside the measured block, so whatever their creation allocates is not
  // counted.
  const AudioSourceId sfx = device.CreateSource();
  const AudioSourceId ui = device.CreateSource();
  const size_t limit = NullAudioDevice::kOneShotHistoryLimit;
  const size_t allocations = test_support::AllocationsDuring([&] {
    // One coin per frame and music on each fourth make 2.5 times the limit in starts, enough to
    // force trimming inside the measured block.
    for (size_t frame = 0; frame < 2 * limit; ++frame) {
      device.PlayOneShot(sfx, coin, 1.0f, 3);             // capped: a fourth cuts the oldest short
      if (frame % 4 == 0) device.PlayOneShot(ui, music);  // four at once at most
      device.Update(1.0f / 60.0f);
    }
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(device.SoundingOneShotCount(sfx, coin.get()), 3u);
  // The last frame number, 2 * limit - 1, is odd, so no music starts in it and the coin is the
  // latest entry.
  EXPECT_EQ(device.OneShotsStarted().back().clip, coin);
}

TEST_F(NullAudioDeviceTest, VolumesAreClampedToTheUnitRange) {
  const struct {
    float given;
    // Results are compared exactly. NaN has to become 0, since a stored NaN would equal nothing
    // and fail the check.
    float kept;
  } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {0.0f, 0.0f}};
  const AudioSourceId source = device.CreateSource();
  EXPECT_EQ(device.ListenerVolume(), 1.0f);
  for (const auto& c : cases) {
    device.SetListenerVolume(c.given);
    EXPECT_EQ(device.ListenerVolume(), c.kept) << c.given;
    device.PlayOneShot(source, coin, c.given);
    EXPECT_EQ(device.OneShotsStarted().back().volumeScale, c.kept) << c.given;
  }
}

TEST_F(NullAudioDeviceTest, BadFrameTimesDoNotMovePlayback) {
  const AudioSourceId source = device.CreateSource();
  device.SetClip(source, music);
  device.Play(source);
  // The steps run one after another on the same playback, so any one that got through would show:
  // infinity would run past the clip's end, and NaN would spoil the position for good.
  for (float dt : {-1.0f, NAN, INFINITY}) device.Update(dt);
  EXPECT_TRUE(device.IsPlaying(source));
  EXPECT_EQ(device.Find(source)->position, 0.0f);
}

}  // namespace
}  // namespace engine
