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

// The memory judgment: exact counts from the mark on, and the heap only from the level
// after which no new asset was loaded (content met for the first time is not growth).
struct JudgmentCase {
  const char* name;
  size_t end_objects;    // outside the level; 91 at the mark
  size_t end_heap_mib;   // 10 MiB at the baseline
  bool baseline_is_end;  // the run was still loading new assets at its end
  bool flat;
};

class SoakMemoryJudgment : public ::testing::TestWithParam<JudgmentCase> {};

TEST_P(SoakMemoryJudgment, SaysFlatOnlyWhenNothingGrewThatMeansGrowth) {
  constexpr size_t kMiB = 1024 * 1024;
  const JudgmentCase& c = GetParam();
  SoakReport report;
  SoakSample mark;
  mark.after_level = 100;
  mark.objects_outside_level = 91;
  mark.heap_bytes = 6 * kMiB;  // before the last looks' music was first loaded
  mark.cached_assets = 200;
  SoakSample baseline = mark;
  baseline.after_level = 130;
  baseline.heap_bytes = 10 * kMiB;
  baseline.cached_assets = 230;
  report.at_mark = mark;
  report.at_end = baseline;
  report.at_end.after_level = 1000;
  report.at_end.objects_outside_level = c.end_objects;
  report.at_end.heap_bytes = c.end_heap_mib * kMiB;
  report.heap_baseline = c.baseline_is_end ? report.at_end : baseline;
  EXPECT_EQ(report.MemoryFlat(), c.flat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoakMemoryJudgment,
    ::testing::Values(JudgmentCase{"WithinAMebibyte", 91, 11, false, true},
                      JudgmentCase{"GrowthBeforeTheLastNewAssetOnly", 91, 10, false, true},
                      JudgmentCase{"HeapGrewAfterTheLastNewAsset", 91, 12, false, false},
                      JudgmentCase{"AnObjectLeftBehind", 92, 10, false, false},
                      JudgmentCase{"StillLoadingAtTheEndJudgesTheCounts", 92, 12, true, false},
                      JudgmentCase{"StillLoadingAtTheEnd", 91, 12, true, true}),
    [](const ::testing::TestParamInfo<JudgmentCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace reliability
