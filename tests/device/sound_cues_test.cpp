// The game's clips and cues over the shipped resources: every clip loads and decodes with
// levels fit to play, each cue plays its clip, and lost members are rate-limited.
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
    EXPECT_GT(clip->DurationSeconds(), 0.03f) << path;
    EXPECT_LT(clip->DurationSeconds(), 2.0f) << path;
    const int peak = Peak(*clip);
    EXPECT_GT(peak, 32767 / 8) << path << " is almost silent";
    EXPECT_LT(peak, 32767 * 3 / 4) << path << " leaves no headroom for overlaps";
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

TEST_F(ShippedAudio, EachCuePlaysItsOwnClipOnce) {
  for (SoundCue cue : kAllCues) {
    const size_t before = audio->Starts().size();
    PlayCue(cue);
    ASSERT_EQ(audio->Starts().size(), before + 1) << SoundCuePath(cue);
    EXPECT_EQ(audio->Starts().back().clip, SoundCuePath(cue));
    EXPECT_FALSE(audio->Starts().back().music);
    world.Tick(kFrame);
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
  PlayCue(SoundCue::Diamond);
  PlayCue(SoundCue::MemberLost);
  EXPECT_EQ(audio->StartsOf("Audio/Diamond").size(), 2u);
  EXPECT_EQ(audio->StartsOf("Audio/MemberLost").size(), clicks.size() + 1);
}

}  // namespace
