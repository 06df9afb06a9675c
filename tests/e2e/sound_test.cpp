// What the player hears over whole levels: the sounds the game asks for, in order, at the
// moments they belong to, as a recording audio device writes them down.
#include <algorithm>

#include "../support/recording_audio_device.h"
#include "device/sound.h"
#include "device/sound_cues.h"
#include "game/user.h"
#include "swarm/shoal_sperm.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

using testing_support::RecordingAudioDevice;

class WholeGameSound : public WholeGame {
 protected:
  GameApp& BootRecording(const std::string& record, BotOptions bot) {
    SaveBeforeBoot(record);
    app_ = std::make_unique<GameApp>(Options());
    auto recording = std::make_unique<RecordingAudioDevice>();
    audio_ = recording.get();
    app_->UseAudio(std::move(recording));
    std::string error;
    EXPECT_TRUE(app_->Boot(MS_RESOURCES_DIR, error)) << error;
    app_->World().SetStepLength(kFrame);  // one step per frame, as WholeGame::Boot
    app_->SetFrameHook(MakeBotHook(bot));
    return *app_;
  }
  static std::string Path(SoundCue cue) { return std::string(SoundCuePath(cue)); }
  size_t Count(SoundCue cue) const { return audio_->StartsOf(Path(cue)).size(); }
  // The time of the first start of `clip` at or after `from`; -1 when none.
  double FirstAfter(const std::string& clip, double from) const {
    for (const auto& s : audio_->Starts()) {
      if (s.clip == clip && s.time >= from) return s.time;
    }
    return -1.0;
  }
  RecordingAudioDevice* audio_ = nullptr;
};

// Level 1 (the sea look): gates, diamonds, then the endless stretch with its low barriers
// and markers, the egg and the win; the bot collects the reward and level 2 (same look)
// begins with the music playing on.
TEST_F(WholeGameSound, AWonLevelSoundsEachMomentAndTheMusicPlaysOn) {
  BootRecording(R"({"money":0,"level":1})", BotOptions{});
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 5.0));
  const auto music = [&] {
    std::vector<RecordingAudioDevice::Start> out;
    for (const auto& s : audio_->Starts()) {
      if (s.music) out.push_back(s);
    }
    return out;
  };
  ASSERT_EQ(music().size(), 1u);
  EXPECT_EQ(music()[0].clip, "Audio/Music1");
  EXPECT_TRUE(audio_->Starts().size() == 1) << "nothing but the music before the run";

  ASSERT_TRUE(RunUntil([] { return Shown<GameWinUI>() != nullptr; }, 90.0));
  const double winShown = Time();
  EXPECT_GE(Count(SoundCue::GateGrow), 1u);
  EXPECT_GE(Count(SoundCue::Diamond), 1u);
  EXPECT_GE(Count(SoundCue::BarrierPaid), 1u);
  EXPECT_GE(Count(SoundCue::EndlessMarker), 1u);
  EXPECT_GE(Count(SoundCue::MemberLost), 1u);
  EXPECT_EQ(Count(SoundCue::Egg), 1u);
  EXPECT_EQ(Count(SoundCue::Win), 1u);
  EXPECT_EQ(Count(SoundCue::Lose), 0u);
  EXPECT_EQ(Count(SoundCue::Button), 0u);
  // The egg, then the win as its screen opens.
  const double egg = FirstAfter(Path(SoundCue::Egg), 0.0);
  const double win = FirstAfter(Path(SoundCue::Win), 0.0);
  EXPECT_LT(egg, win);
  EXPECT_NEAR(win, winShown, 0.1);
  const auto lost = audio_->StartsOf(Path(SoundCue::MemberLost));
  for (size_t i = 1; i < lost.size(); ++i) {
    EXPECT_GE(lost[i].time - lost[i - 1].time, kMemberLostInterval - 1e-6);
  }

  // The bot collects the reward: one button sound, and the next level of the same look
  // does not restart the music.
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 20.0));
  EXPECT_EQ(Count(SoundCue::Button), 1u);
  EXPECT_EQ(music().size(), 1u);
  EXPECT_EQ(Sound::Instance().BgmPath(), "Audio/Music1");
}

// Level 11 has barriers that take 40, 60 and 80 members: their tolls give one click every
// tenth of a second at most, not one per member.
TEST_F(WholeGameSound, BarrierTollsAreHeardAsAFewClicks) {
  BootRecording(R"({"money":0,"level":11})", BotOptions{});
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 5.0));
  int lost = 0;
  int last = Game::Instance()->GetShoalSperm()->SpermCount();
  while (State() == Game::State::Runing && Time() < 120.0) {
    Frame();
    const Game* game = Game::Instance();
    const int now = game != nullptr ? game->GetShoalSperm()->SpermCount() : 0;
    lost += std::max(0, last - now);
    last = now;
  }
  const auto clicks = audio_->StartsOf(Path(SoundCue::MemberLost));
  ASSERT_GE(Count(SoundCue::BarrierPaid), 1u) << "the bot was expected past a barrier";
  EXPECT_GE(lost, 100);
  EXPECT_LE(clicks.size() * 2, static_cast<size_t>(lost))
      << clicks.size() << " clicks for " << lost;
  for (size_t i = 1; i < clicks.size(); ++i) {
    EXPECT_GE(clicks[i].time - clicks[i - 1].time, kMemberLostInterval - 1e-6);
  }
}

// A level of another look changes the music; a lost level sounds the loss, and the retry
// button its click.
TEST_F(WholeGameSound, ALostLevelSoundsTheLossAndAnotherLookItsOwnMusic) {
  BotOptions idle;
  idle.steer = false;  // the idle swarm runs into what the bot would avoid
  idle.retries = 1;
  BootRecording(R"({"money":0,"level":7})", idle);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 5.0));
  ASSERT_FALSE(audio_->Starts().empty());
  const std::string look = audio_->Starts().front().clip;
  EXPECT_TRUE(look == "Audio/Music2" || look == "Audio/Music3") << look;
  ASSERT_TRUE(RunUntil([] { return Shown<GameLoseUI>() != nullptr; }, 120.0))
      << "the idle swarm was expected to lose level 7";
  EXPECT_EQ(Count(SoundCue::Lose), 1u);
  EXPECT_NEAR(FirstAfter(Path(SoundCue::Lose), 0.0), Time(), 0.1);
  EXPECT_EQ(Count(SoundCue::Win), 0u);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 20.0));
  EXPECT_EQ(Count(SoundCue::Button), 1u);
}

// The start screen's sound button: its press mutes everything without starting the run, the
// next press brings the sound back, and the state holds from level to level.
TEST_F(WholeGameSound, TheStartScreenButtonMutesWithoutStartingTheRun) {
  BotOptions none;
  none.steer = false;
  BootRecording(R"({"money":0,"level":1})", none);
  // The bot presses to start only once the screen is ready; the clicks come first.
  app_->SetFrameHook(nullptr);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 5.0));
  Frames(2);
  Sound& sound = Sound::Instance();
  const auto label = [] { return Shown<GameStartUI>()->MuteText->Text(); };
  EXPECT_EQ(label(), "Sound on");
  Click("MuteBtn");
  EXPECT_EQ(State(), Game::State::Ready) << "the button's press reached the touch area";
  EXPECT_TRUE(sound.Mute());
  EXPECT_TRUE(audio_->State().Find(sound.BgmSource())->muted);
  EXPECT_EQ(label(), "Sound off");
  // The button's own click sounds muted; the music plays on, silenced.
  ASSERT_FALSE(audio_->Starts().empty());
  EXPECT_EQ(audio_->Starts().back().clip, Path(SoundCue::Button));
  EXPECT_TRUE(audio_->Starts().back().muted);
  EXPECT_TRUE(audio_->State().IsPlaying(sound.BgmSource()));
  Click("MuteBtn");
  EXPECT_FALSE(sound.Mute());
  EXPECT_EQ(label(), "Sound on");
  EXPECT_FALSE(audio_->Starts().back().muted);
  Click("MuteBtn");
  // Muted through the next level's start screen.
  Game::CreateGame(User::Instance().Data().level);
  Frames(2);
  EXPECT_TRUE(sound.Mute());
  EXPECT_EQ(label(), "Sound off");
}

}  // namespace
}  // namespace e2e
