#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A mono 16-bit WAV holding two samples, 1 and -1, at 1000 frames per second.
std::vector<uint8_t> TinyWav() {
  return {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
          16,  0,   0,   0,   1,   0,   1,   0,   232, 3,   0,   0,   208, 7,   0,   0,
          2,   0,   16,  0,   'd', 'a', 't', 'a', 4,   0,   0,   0,   1,   0,   255, 255};
}

class AudioClipAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps suites of different builds that run at once apart.
    root = fs::path(::testing::TempDir()) /
           ("audio_clip_asset_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    resources.SetRoot(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  Resources resources;
};

TEST_F(AudioClipAssetTest, LoadsByPathWithOrWithoutExtension) {
  WriteFile(root / "sfx" / "tick.wav", TinyWav());
  const auto clip = resources.Load<AudioClip>("sfx/tick");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->ResourcePath(), "sfx/tick");
  EXPECT_EQ(clip->sampleRate, 1000);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1}));
  EXPECT_NE(resources.Load<AudioClip>("sfx/tick.wav"), nullptr);
}

TEST_F(AudioClipAssetTest, BrokenOrMissingFilesLogTheirResourceNameAndLoadNothing) {
  std::vector<uint8_t> broken = TinyWav();
  broken.resize(40);  // the data chunk's header is cut off
  WriteFile(root / "sfx" / "broken.wav", broken);
  ScopedLogCapture log;
  EXPECT_EQ(resources.Load<AudioClip>("sfx/broken"), nullptr);
  EXPECT_EQ(resources.Load<AudioClip>("sfx/none"), nullptr);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"sfx/broken.wav: no \"data\" chunk",
                                                   "audio clip \"sfx/none\" not found"}));
}

// A page fetches some files after its first frames: a clip missing until then is a silent
// stand-in, not a fault, and the first load after they have come finds the real one (or
// reports it missing then).
TEST_F(AudioClipAssetTest, AClipWhoseFileIsArrivingStandsInSilentlyUntilTheFilesHaveCome) {
  bool arriving = true;
  resources.SetArrivingCheck([&arriving] { return arriving; });
  WriteFile(root / "sfx" / "here.wav", TinyWav());
  ScopedLogCapture log;
  EXPECT_FALSE(resources.Load<AudioClip>("sfx/here")->Arriving());
  for (const char* path : {"sfx/late", "sfx/never"}) {
    const auto standIn = resources.Load<AudioClip>(path);
    ASSERT_NE(standIn, nullptr) << path;
    EXPECT_TRUE(standIn->Arriving()) << path;
    EXPECT_EQ(standIn->FrameCount(), 0u) << path;
    EXPECT_EQ(standIn->ResourcePath(), path);
  }
  EXPECT_TRUE(resources.Load<AudioClip>("sfx/late")->Arriving());  // still on its way
  EXPECT_TRUE(log.Lines().empty());

  WriteFile(root / "sfx" / "late.wav", TinyWav());
  arriving = false;
  const auto late = resources.Load<AudioClip>("sfx/late");
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->Arriving());
  EXPECT_EQ(late->samples, (std::vector<int16_t>{1, -1}));
  EXPECT_EQ(resources.Load<AudioClip>("sfx/late"), late);  // cached from now on
  EXPECT_EQ(resources.Load<AudioClip>("sfx/never"), nullptr);
  EXPECT_EQ(resources.Load<AudioClip>("sfx/never"), nullptr);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"audio clip \"sfx/never\" not found"}));
}

}  // namespace
}  // namespace engine
