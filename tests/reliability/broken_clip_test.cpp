// A clip that does not decode is silence: the level that names it as its music is created and
// played, and a sound effect that does not decode plays nothing, with one line naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "engine/platform/log.h"
#include "game/game.h"
#include "reliability_support.h"
#include "tools/bot.h"
#include "ui/game_win_ui.h"
#include "ui/ui_root.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

struct BrokenClip {
  const char* name;
  std::string (*broken)(std::string clip);  // what becomes of each clip's bytes
};

// A 3.6 KB clip with a damaged setup header, which once crashed the decoder.
std::string DamagedSetupHeader(std::string) {
  return ReadFile(RepositoryDir() / "fuzz/regressions/ogg_clip/broken_setup_header.ogg");
}

void PrintTo(const BrokenClip& c, std::ostream* out) {
  *out << c.name;
}

class BrokenClipTest : public ::testing::TestWithParam<BrokenClip> {
 protected:
  TempFolder copy_{"broken_clip"};
  TempFolder data_{"broken_clip_data"};
};

TEST_P(BrokenClipTest, TheLevelIsPlayedAndWonInSilence) {
  const fs::path resources = copy_.path() / "resources";
  fs::copy(MS_RESOURCES_DIR, resources, fs::copy_options::recursive);
  // The first level's music and every effect that plays on the way to its win.
  for (const char* clip : {"Music1", "Button", "Diamond", "GateGrow", "Win", "Egg"}) {
    const fs::path file = resources / "Audio" / (std::string(clip) + ".ogg");
    WriteFile(file, GetParam().broken(ReadFile(file)));
  }

  engine::ScopedLogCapture log;
  AppOptions options;
  options.headless = true;
  options.dt = kFrame;
  options.seed = 7;
  options.resources = resources;
  options.data_dir = data_.path();
  GameApp app(options);
  std::string error;
  ASSERT_TRUE(app.Boot(resources, error)) << error;
  app.World().SetStepLength(kFrame);
  app.SetFrameHook(MakeBotHook(BotOptions{}));

  const auto won = [] {
    if (!UIRoot::HasInstance()) return false;
    const GameWinUI* screen = UIRoot::Instance().FindUI<GameWinUI>();
    return screen != nullptr && screen->Owner().ActiveInHierarchy();
  };
  bool created = false;
  for (int frame = 0; frame < 90 * 60 && !won(); ++frame) {
    app.Frame(kFrame);
    created = created || Game::Instance() != nullptr;
  }
  EXPECT_TRUE(created) << "no game was created";
  EXPECT_TRUE(won()) << "the level was not won within 90 s";
  EXPECT_TRUE(LinesWith(log.Lines(), "no game is created").empty());
  // Each broken clip is named once, by its file.
  for (const char* file : {"Audio/Music1.ogg: ", "Audio/Diamond.ogg: "}) {
    EXPECT_EQ(LinesWith(log.Lines(), file).size(), 1u) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, BrokenClipTest,
    ::testing::Values(
        BrokenClip{"CutAfterTheFirstPage", [](std::string c) { return c.substr(0, 100); }},
        BrokenClip{"CutInTheSetupHeader", [](std::string c) { return c.substr(0, 2000); }},
        BrokenClip{"DamagedSetupHeader", DamagedSetupHeader}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
