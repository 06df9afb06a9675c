// Levels played one after another in one world leave nothing behind: at the start of every
// level the objects and components outside the level's own tree (screens, single
// instances, services, timers) are back to the same counts, nothing fails, and the saved
// progress moves on. The long run (a thousand levels under the sanitizers) is
// scripts/soak.sh; this is its short form for every build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/soak_tool.h"

namespace reliability {
namespace {

struct SoakCase {
  const char* player;
  uint64_t seed;
};

class SoakTest : public ::testing::TestWithParam<SoakCase> {};

std::string Failures(const SoakReport& report) {
  std::string all;
  for (const std::string& line : report.first_failures) all += line + "\n";
  return all;
}

TEST_P(SoakTest, LevelsInOneWorldLeaveNothingBehind) {
  constexpr int kLevels = 5;
  SoakOptions options;
  options.levels = kLevels;
  options.seed = GetParam().seed;
  options.player = GetParam().player;
  options.dt = 1.0f / 30.0f;
  options.resources = MS_RESOURCES_DIR;
  options.memory_mark = 2;
  std::vector<SoakLevelStart> starts;
  options.on_level_start = [&starts](const SoakLevelStart& start) { starts.push_back(start); };

  const SoakReport report = RunSoak(options);

  ASSERT_EQ(report.error, "");
  EXPECT_TRUE(report.Clean()) << "crashes " << report.crashes << ", failures " << report.failures
                              << (report.stuck ? ", stuck" : "") << "\n"
                              << Failures(report);
  EXPECT_EQ(report.levels, kLevels);
  EXPECT_EQ(report.wins + report.losses, kLevels);
  ASSERT_EQ(starts.size(), static_cast<size_t>(kLevels));

  // The first level creates the single instances that are made on first use (the vibrator
  // at the first gate); from the second level on, every level starts from the same world.
  const SoakSample& reference = starts[1].memory;
  for (size_t i = 2; i < starts.size(); ++i) {
    SCOPED_TRACE("level start " + std::to_string(starts[i].index));
    EXPECT_EQ(starts[i].memory.objects_outside_level, reference.objects_outside_level);
    EXPECT_EQ(starts[i].memory.components_outside_level, reference.components_outside_level);
  }
  EXPECT_EQ(report.at_end.objects_outside_level, reference.objects_outside_level);
  EXPECT_EQ(report.at_end.components_outside_level, reference.components_outside_level);

  // Every win saves the next level before the next game is made; a retry keeps it.
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i].saved_level, starts[i - 1].saved_level) << "level start " << i + 1;
  }
  EXPECT_GE(report.saved_level_end - report.saved_level_start, report.wins);
  EXPECT_GT(report.saved_level_end, report.saved_level_start);
}

INSTANTIATE_TEST_SUITE_P(Players, SoakTest,
                         ::testing::Values(SoakCase{"bot", 7}, SoakCase{"human", 7},
                                           SoakCase{"random", 7}),
                         [](const ::testing::TestParamInfo<SoakCase>& info) {
                           return std::string(info.param.player);
                         });

}  // namespace
}  // namespace reliability
