/*
 * Drives the Sound singleton against a null audio device and checks what the device then holds for
 * each source, such as its clip, looping and mute flags and play count. Each test gets a fresh
 * world whose resource root is a temporary folder with two generated silent WAVs, so "Audio/click"
 * resolves to a file there. Music and one-shots go through separate sources. Music whose file is
 * still arriving is settled during world ticks, so those tests tick before they expect playback.
 */
#include "device/sound.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/attached_audio_source.h"

#include "engine/audio/null_audio_device.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"

namespace {

// A tiny mono 16-bit WAV of `frames` silent samples.
void WriteWav(const std::filesystem::path& file, int frames) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 36 bytes of remaining header plus 2 per
  // frame, so 800 frames give 1636.
  u32(36 + frames * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  // Bytes per second: 8000 frames of 2 bytes each. It must agree with the rate above and the block
  // size below.
  u32(16000);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(frames * 2);
  for (int i = 0; i < frames; ++i) u16(0);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from deleting each other's files in
    // TearDown.
    dir = std::filesystem::temp_directory_path() / ("ms_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Audio");
    // At 8000 Hz, 800 frames last 0.1 s and the 8000 of the music last 1 s.
    WriteWav(dir / "Audio/click.wav", 800);
    WriteWav(dir / "Audio/music.wav", 8000);
    engine::Resources::Of(world).SetRoot(dir);
    auto audio = std::make_unique<engine::NullAudioDevice>();
    // Taken before the move, since the runtime then owns the device; the pointer is good only
    // while the runtime keeps it.
    device = audio.get();
    engine::Runtime::Of(world).SetAudio(std::move(audio));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  engine::World world;
  engine::NullAudioDevice* device = nullptr;
};

TEST_F(SoundTest, TwoSourcesOneLoopingBothUnmuted) {
  Sound& sound = Sound::Instance();
  const auto* bgm = device->Find(sound.BgmSource());
  const auto* shots = device->Find(sound.SoundSource());
  ASSERT_NE(bgm, nullptr);
  ASSERT_NE(shots, nullptr);
  EXPECT_TRUE(bgm->looping);
  EXPECT_FALSE(shots->looping);
  EXPECT_FALSE(sound.Mute());
}

TEST_F(SoundTest, OneShotsOverlapAndFollowTheMuteSwitch) {
  Sound& sound = Sound::Instance();
  sound.SetMute(true);
  sound.PlaySound("Audio/click", 0.5f);
  sound.PlaySound("Audio/click", 1.0f);
  ASSERT_EQ(device->OneShotsStarted().size(), 2u);
  EXPECT_TRUE(device->Find(sound.SoundSource())->muted);
  // Muting silences the source but does not stop one-shots from starting. No time passes between
  // the two calls, so both still count as sounding.
  EXPECT_EQ(device->SoundingOneShotCount(sound.SoundSource()), 2);
  sound.SetMute(false);
  EXPECT_FALSE(device->Find(sound.SoundSource())->muted);
  EXPECT_FALSE(device->Find(sound.BgmSource())->muted);
}

TEST_F(SoundTest, MusicRestartsAndAMissingClipLeavesItSilent) {
  Sound& sound = Sound::Instance();
  sound.SetBGM("Audio/music");
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "Audio/music");
  sound.SetBGM("Audio/none");
  // With no arriving check set, a missing file is final at once: the old music stops and nothing
  // takes its place.
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "");
  sound.PlaySound("Audio/none", 1.0f);
  EXPECT_TRUE(device->OneShotsStarted().empty());
}

TEST_F(SoundTest, MusicWhoseFileIsArrivingIsSilentThenStartsWhenItComes) {
  bool arriving = true;
  engine::Resources::Of(world).SetArrivingCheck([&arriving] { return arriving; });
  Sound& sound = Sound::Instance();
  sound.SetBGM("Audio/music");
  sound.SetBGM("Audio/late");
  EXPECT_EQ(sound.BgmPath(), "Audio/late");  // a level of the same music does not set it again
  EXPECT_EQ(device->Find(sound.BgmSource())->clip, nullptr);  // the earlier music stops
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "");
  sound.PlaySound("Audio/late", 1.0f);
  EXPECT_TRUE(device->OneShotsStarted().empty());
  world.Tick(0.02f);
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "");

  WriteWav(dir / "Audio/late.wav", 8000);
  world.Tick(0.02f);  // written, but the page has not said that all have come
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "");
  arriving = false;
  world.Tick(0.02f);
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "Audio/late");
  EXPECT_FALSE(device->Find(sound.BgmSource())->clip->Arriving());
  // The silent wait adds nothing to the count: the request for late is counted once, when its clip
  // really starts.
  EXPECT_EQ(device->Find(sound.BgmSource())->playCount, 2);  // once each for music and late
  world.Tick(0.02f);
  // A further tick must not start the music again from the beginning.
  EXPECT_EQ(device->Find(sound.BgmSource())->playCount, 2);
}

TEST_F(SoundTest, MusicThatNeverArrivesStaysSilentAndIsForgotten) {
  bool arriving = true;
  engine::Resources::Of(world).SetArrivingCheck([&arriving] { return arriving; });
  Sound& sound = Sound::Instance();
  sound.SetBGM("Audio/none");
  EXPECT_EQ(sound.BgmPath(), "Audio/none");
  arriving = false;
  world.Tick(0.02f);
  // The path was kept while the file could still come. Once the check says no more will, the next
  // tick clears it.
  EXPECT_EQ(sound.BgmPath(), "");
  EXPECT_EQ(device->PlayingClipPath(sound.BgmSource()), "");
}

TEST_F(SoundTest, VolumeIsTheGlobalListenerVolume) {
  Sound::Instance().SetVolume(0.5f);
  EXPECT_FLOAT_EQ(device->ListenerVolume(), 0.5f);
  EXPECT_FLOAT_EQ(Sound::Instance().Volume(), 0.5f);
}

// The duplicate component goes, but the two sources it attached stay on its object: the count runs
// from 2 to 4, and back to 2 when that object is destroyed.
TEST_F(SoundTest, ADuplicateStillAttachesItsTwoSourcesWhichGoWithItsObject) {
  Sound& sound = Sound::Instance();
  ASSERT_EQ(device->SourceCount(), 2u);
  engine::SceneObject* other = world.CreateObject("Other");
  other->AddComponent<Sound>();  // removed at once by the single-instance rule

  EXPECT_EQ(&Sound::Instance(), &sound);
  EXPECT_EQ(other->GetComponent<Sound>(), nullptr);
  const std::vector<AttachedAudioSource*> attached = other->GetComponents<AttachedAudioSource>();
  ASSERT_EQ(attached.size(), 2u);
  EXPECT_EQ(device->SourceCount(), 4u);
  // The order of attachment matters here: music first, one-shots second.
  const auto* music = device->Find(attached[0]->Source());
  const auto* shots = device->Find(attached[1]->Source());
  ASSERT_NE(music, nullptr);
  ASSERT_NE(shots, nullptr);
  EXPECT_TRUE(music->looping);
  EXPECT_FALSE(shots->looping);

  world.Destroy(other);
  world.Tick(0.02f);
  EXPECT_EQ(device->SourceCount(), 2u);  // the registered instance keeps its own
  EXPECT_NE(device->Find(sound.BgmSource()), nullptr);
  EXPECT_NE(device->Find(sound.SoundSource()), nullptr);
}

}  // namespace
