// The game's clips and cues over the shipped resources: every clip loads and decodes with
// levels fit to play, each cue plays its clip once per step (louder when asked for more than
// once) within its cap on voices, and lost members are rate-limited.
#include "device/sound_cues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "../support/recording_audio_device.h"
#include "device/sound.h"

#include "engine/audio/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"

namespace {

using testing_support::RecordingAudioDevice;

const std::vector<SoundCue> kAllCues = {
    SoundCue::GateGrow, SoundCue::GateShrink,    SoundCue::MemberLost, SoundCue::BarrierPaid,
    SoundCue::Diamond,  SoundCue::EndlessMarker, SoundCue::Egg,        SoundCue::Win,
    SoundCue::Lose,     SoundCue::Button};
const std::vector<std::string> kMusic = {"Audio/Music1", "Audio/Music2", "Audio/Music3",
                                         "Audio/Music4", "Audio/Music5"};

class ShippedAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::Of(world).SetRoot(MS_RESOURCES_DIR);
    auto recording = std::make_unique<RecordingAudioDevice>();
    audio = recording.get();
    engine::Runtime::Of(world).SetAudio(std::move(recording));
    world.SetStepLength(kFrame);
    Sound::Instance();  // the first scene carries it in the game
  }
  std::shared_ptr<engine::AudioClip> Load(const std::string& path) {
    return engine::Resources::Of(world).Load<engine::AudioClip>(path);
  }
  static int Peak(const engine::AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
  }
  static constexpr float kFrame = 1.0f / 60.0f;
  engine::World world;
  RecordingAudioDevice* audio = nullptr;
};

TEST_F(ShippedAudio, EveryEffectDecodesShortWithSilentEdgesAndHeadroom) {
  for (SoundCue cue : kAllCues) {
    const std::string path(SoundCuePath(cue));
    auto clip = Load(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_EQ(clip->channels, 1) << path;
    // At the output's rate: the desktop mixer's resampler would leave images above the band.
    EXPECT_EQ(clip->sampleRate, 44100) << path;
    EXPECT_GT(clip->DurationSeconds(), 0.03f) << path;
    EXPECT_LT(clip->DurationSeconds(), 2.0f) << path;
    const int peak = Peak(*clip);
    EXPECT_GT(peak, 32767 / 8) << path << " is almost silent";
    // Below -1 dBFS: the decoder's overshoot between samples stays clear of clipping.
    EXPECT_LT(peak, 32767 * 9 / 10) << path << " is too close to full scale";
    // Room left for a merged cue to sound louder than a single one.
    EXPECT_LT(SoundCueVolume(cue), 1.0f) << path;
    // No click at either end: the first and last samples are near zero.
    EXPECT_LT(std::abs(int{clip->samples.front()}), 600) << path;
    EXPECT_LT(std::abs(int{clip->samples.back()}), 600) << path;
  }
  // Shorter than the rate limit, so that two member-lost sounds never overlap.
  EXPECT_LT(Load(std::string(SoundCuePath(SoundCue::MemberLost)))->DurationSeconds(),
            kMemberLostInterval);
}

TEST_F(ShippedAudio, MusicLoopsJoinSeamlesslyAndSitBelowTheEffects) {
  int quietestEffect = 32767;
  for (SoundCue cue : {SoundCue::GateGrow, SoundCue::GateShrink, SoundCue::Diamond}) {
    quietestEffect = std::min(quietestEffect, Peak(*Load(std::string(SoundCuePath(cue)))));
  }
  for (const std::string& path : kMusic) {
    auto clip = Load(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_GT(clip->DurationSeconds(), 6.0f) << path;
    EXPECT_LT(Peak(*clip), quietestEffect) << path << " would cover the effects";
    EXPECT_GT(Peak(*clip), 32767 / 10) << path << " is too quiet to hear";
    // The step from the last sample back to the first is no bigger than the loop's own
    // steps: no click where it starts over.
    int largestStep = 0;
    for (size_t i = 1; i < clip->samples.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(clip->samples[i] - clip->samples[i - 1]));
    }
    EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), largestStep) << path;
  }
}

// Every level scene brings the music of its look, each look its own.
TEST_F(ShippedAudio, EveryLevelSceneHasItsOwnMusic) {
  std::set<std::string> clips;
  int scenes = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(MS_RESOURCES_DIR) / "Scenes")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Morrowseed_", 0) != 0) continue;
    ++scenes;
    std::ifstream in(entry.path());
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::string clip;
    for (const auto& child : scene.value("children", nlohmann::json::array())) {
      if (child.value("name", "") != "Look") continue;
      for (const auto& component : child.value("components", nlohmann::json::array())) {
        if (component.value("type", "") == "LevelMusic") clip = component.value("Clip", "");
      }
    }
    ASSERT_FALSE(clip.empty()) << name << ": no LevelMusic on its Look object";
    EXPECT_NE(Load(clip), nullptr) << name << ": " << clip;
    EXPECT_TRUE(clips.insert(clip).second) << name << " shares " << clip << " with another look";
  }
  EXPECT_GE(scenes, 3);
}

TEST_F(ShippedAudio, EachCuePlaysItsOwnClipOnceAtTheEndOfTheStep) {
  for (SoundCue cue : kAllCues) {
    const size_t before = audio->Starts().size();
    PlayCue(cue);
    EXPECT_EQ(audio->Starts().size(), before) << "waits for the other cues of the step";
    world.Tick(kFrame);
    ASSERT_EQ(audio->Starts().size(), before + 1) << SoundCuePath(cue);
    EXPECT_EQ(audio->Starts().back().clip, SoundCuePath(cue));
    EXPECT_FALSE(audio->Starts().back().music);
    EXPECT_EQ(audio->Starts().back().volume, SoundCueVolume(cue));
    EXPECT_EQ(audio->Starts().back().maxVoices, SoundCueMaxVoices(cue));
  }
}

// Three diamonds taken in one step: one diamond sound, louder than one but far below three
// copies of the same waveform (three times the peak, +9.5 dB); other cues of the step sound
// too, and the next step starts afresh.
TEST_F(ShippedAudio, ACueSoundsOncePerStepLouderNotStacked) {
  const std::string diamond(SoundCuePath(SoundCue::Diamond));
  const float single = SoundCueVolume(SoundCue::Diamond);
  for (int taken : {1, 2, 3, 6}) {
    const size_t before = audio->StartsOf(diamond).size();
    for (int i = 0; i < taken; ++i) PlayCue(SoundCue::Diamond);
    world.Tick(kFrame);
    const auto starts = audio->StartsOf(diamond);
    ASSERT_EQ(starts.size(), before + 1) << taken << " diamonds in one step";
    EXPECT_EQ(starts.back().volume, MergedCueVolume(single, taken)) << taken;
    if (taken > 1) {
      EXPECT_GT(starts.back().volume, single) << taken;
    }
  }
  PlayCue(SoundCue::Diamond);
  PlayCue(SoundCue::GateGrow);
  PlayCue(SoundCue::Diamond);
  world.Tick(kFrame);
  EXPECT_EQ(audio->StartsOf(std::string(SoundCuePath(SoundCue::GateGrow))).size(), 1u);
  EXPECT_EQ(audio->StartsOf(diamond).size(), 5u);
}

// However often a cue comes, no more of its clip sound at once than its cap: a diamond in
// every step for half a second (the clip is that long) keeps to two voices, each diamond
// still heard as it comes.
TEST_F(ShippedAudio, EveryCueKeepsToItsCapOnVoices) {
  const engine::AudioSourceId shots = Sound::Instance().SoundSource();
  for (SoundCue cue : kAllCues) {
    const std::string path(SoundCuePath(cue));
    const auto clip = Load(path);
    const size_t before = audio->StartsOf(path).size();
    size_t most = 0;
    int steps = 0;
    for (; steps < 30; ++steps) {
      // MemberLost is rate-limited: only some of these start.
      PlayCue(cue);
      world.Tick(kFrame);
      engine::Runtime::Of(world).Audio().Update(kFrame);
      most = std::max(most, audio->State().SoundingOneShotCount(shots, clip.get()));
    }
    EXPECT_LE(most, SoundCueMaxVoices(cue)) << path;
    EXPECT_GE(most, 1u) << path;
    if (cue != SoundCue::MemberLost) {
      EXPECT_EQ(audio->StartsOf(path).size(), before + static_cast<size_t>(steps)) << path;
    }
    // Silence before the next cue.
    for (int i = 0; i < 120; ++i) engine::Runtime::Of(world).Audio().Update(kFrame);
  }
}

// The gain rule: +3 dB for every doubling, never more than 1, and always below the sum of the
// copies it stands for (which would add their amplitudes: +6 dB for every doubling).
TEST(SoundCues, AMergedCueGainsThreeDecibelsPerDoublingUpToFullVolume) {
  struct Case {
    float volume;
    int count;
    float expected;
  };
  const Case cases[] = {{0.5f, 0, 0.5f},      {0.5f, 1, 0.5f},  {0.5f, 2, 0.70711f},
                        {0.5f, 3, 0.86603f},  {0.5f, 4, 1.0f},  {0.5f, 9, 1.0f},
                        {0.65f, 2, 0.91924f}, {0.65f, 3, 1.0f}, {1.0f, 2, 1.0f}};
  for (const Case& c : cases) {
    const float merged = MergedCueVolume(c.volume, c.count);
    EXPECT_NEAR(merged, c.expected, 1e-4f) << c.volume << " x " << c.count;
    EXPECT_LE(merged, c.volume * static_cast<float>(std::max(c.count, 1))) << c.count;
  }
}

TEST(SoundCues, AWorldWithoutASoundStaysSilentAndMakesNone) {
  engine::World world;
  auto recording = std::make_unique<RecordingAudioDevice>();
  const RecordingAudioDevice* audio = recording.get();
  engine::Runtime::Of(world).SetAudio(std::move(recording));
  const size_t objects = world.LiveObjectCount();
  PlayCue(SoundCue::Diamond);
  EXPECT_TRUE(audio->Starts().empty());
  EXPECT_FALSE(Sound::HasInstance());
  EXPECT_EQ(world.LiveObjectCount(), objects);
}

TEST_F(ShippedAudio, ABarrierTollOfFortyGivesAFewClicksThatNeverOverlap) {
  // 40 members die 0.95 / 40 s apart, as a barrier of 40 takes them.
  const int kills = 40;
  const double span = 0.95;
  int killed = 0;
  size_t mostSounding = 0;
  while (killed < kills) {
    while (killed < kills && world.Time() >= killed * (span / kills)) {
      PlayCue(SoundCue::MemberLost);
      ++killed;
    }
    mostSounding = std::max(mostSounding,
                            audio->State().SoundingOneShotCount(Sound::Instance().SoundSource()));
    world.Tick(kFrame);
    engine::Runtime::Of(world).Audio().Update(kFrame);
  }
  const auto clicks = audio->StartsOf(std::string(SoundCuePath(SoundCue::MemberLost)));
  EXPECT_GE(clicks.size(), 8u);
  EXPECT_LE(clicks.size(), 11u);
  for (size_t i = 1; i < clicks.size(); ++i) {
    EXPECT_GE(clicks[i].time - clicks[i - 1].time, kMemberLostInterval - 1e-6);
  }
  EXPECT_EQ(mostSounding, 1u);
  // The other sounds are not limited, and a member lost after a pause is heard at once.
  for (double until = world.Time() + 0.2; world.Time() < until;) world.Tick(kFrame);
  PlayCue(SoundCue::Diamond);
  world.Tick(kFrame);
  PlayCue(SoundCue::Diamond);
  PlayCue(SoundCue::MemberLost);
  world.Tick(kFrame);
  EXPECT_EQ(audio->StartsOf("Audio/Diamond").size(), 2u);
  EXPECT_EQ(audio->StartsOf("Audio/MemberLost").size(), clicks.size() + 1);
}

}  // namespace
