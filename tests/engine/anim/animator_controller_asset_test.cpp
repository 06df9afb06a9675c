/*
 * Writes controller files into a temporary resources folder and loads them through Resources. A
 * good file must yield a usable controller; a faulty, unreadable or absent one must yield null and
 * exactly one log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/anim/animator_controller.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class AnimatorControllerAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps suites of different builds that run at once apart.
    root = fs::path(::testing::TempDir()) /
           ("animator_controller_asset_" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(root);
    fs::create_directories(root / "anim");
    resources.SetRoot(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anything loads it.
  void Write(const char* name, const char* text) { std::ofstream(root / "anim" / name) << text; }

  fs::path root;
  Resources resources;
};

TEST_F(AnimatorControllerAssetTest, LoadsFromJsonAndLogsTheFileAndPlaceOfAnError) {
  Write("fish.json", R"({"parameter": "Ani", "clips": {"0": "idle"},
                         "animations": [{"name": "idle", "tracks": []}]})");
  // Two faults at once: the property is unknown and the curve is missing. The missing field is the
  // one reported.
  Write("broken.json", R"({"parameter": "Ani", "clips": {"0": "idle"},
                          "animations": [{"name": "idle", "tracks": [{"property": "x"}]}]})");
  Write("text.json", "not json");

  const auto fish = resources.Load<AnimatorController>("anim/fish");
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(fish->ResourcePath(), "anim/fish");
  EXPECT_EQ(fish->ClipFor(0)->name, "idle");

  ScopedLogCapture log;
  EXPECT_EQ(resources.Load<AnimatorController>("anim/broken"), nullptr);
  EXPECT_EQ(resources.Load<AnimatorController>("anim/text"), nullptr);
  EXPECT_EQ(resources.Load<AnimatorController>("anim/none"), nullptr);
  // One line per failed load, in call order. File errors name the path with .json, while a file
  // not found is named by its resource path.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"anim/broken.json: animations/0/tracks/0: missing \"curve\"",
                                      "anim/text.json: not valid JSON",
                                      "animator controller \"anim/none\" not found"}));
}

}  // namespace
}  // namespace engine
