// morrowseed sim: one row per level, from runs in worlds of their own.
#include <fstream>
#include <iterator>

#include "tools/commands.h"
#include "whole_game.h"

namespace e2e {
namespace {

// Drives the sim command inside the test process and checks what it prints. Each test builds an
// argument list, has ParseAppOptions turn it into options and hands those to RunSim. Runs expected
// to succeed go through RunSimJson, which captures standard output around the call, expects status
// 0 and returns the parsed JSON. The refusal tests call the two steps directly, since one input
// fails in parsing and the other only in the run.
nlohmann::json RunSimJson(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<AppOptions> options = ParseAppOptions(args, error);
  EXPECT_TRUE(options.has_value()) << error;
  ::testing::internal::CaptureStdout();
  const int status = RunSim(*options, MS_RESOURCES_DIR);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // With exceptions off, malformed output becomes a discarded value, so the caller's array or
  // object check fails and prints it instead of the parse throwing.
  return nlohmann::json::parse(out, nullptr, false);
}

TEST(SimTool, PrintsOneSummaryPerLevelAndTheBotBeatsTheIdlePlayer) {
  const std::vector<std::string> common = {"sim",    "--levels", "2-3",  "--runs",    "2",
                                           "--seed", "5",        "--dt", "0.0333333", "--json"};
  std::vector<std::string> bot = common;
  std::vector<std::string> idle = common;
  idle.insert(idle.end(), {"--player", "idle"});
  const nlohmann::json played = RunSimJson(bot);
  const nlohmann::json baseline = RunSimJson(idle);
  // Checked before the loop, which indexes both rows.
  ASSERT_TRUE(played.is_array() && played.size() == 2) << played.dump();
  ASSERT_TRUE(baseline.is_array() && baseline.size() == 2) << baseline.dump();
  for (size_t i = 0; i < 2; ++i) {
    // Rows follow the order of the range: index 0 is level 2, index 1 is level 3.
    EXPECT_EQ(played[i]["level"], static_cast<int>(i) + 2);
    EXPECT_EQ(played[i]["runs"], 2);
    EXPECT_EQ(played[i]["unfinished"], 0);
    EXPECT_DOUBLE_EQ(played[i]["win_rate"].get<double>(), 1.0);
    EXPECT_GT(played[i]["reward"].get<double>(), 0.0);
    const double duration = played[i]["duration"].get<double>();
    EXPECT_GE(duration, 25.0);
    EXPECT_LE(duration, 60.0);
  }
  EXPECT_DOUBLE_EQ(baseline[1]["win_rate"].get<double>(), 0.0) << "level 3 needs steering";
}

// Several players give one table each; the levels played in forked processes give the same
// results as in one; the plot has one line per player in each of its three panels.
TEST(SimTool, PlaysSeveralPlayersInProcessesAndPlotsTheCurve) {
  const std::filesystem::path plot = std::filesystem::temp_directory_path() /
                                     ("ms_sim_plot_" + std::to_string(::getpid()) + ".svg");
  const std::vector<std::string> common = {"sim",       "--levels", "3-4",      "--runs",
                                           "2",         "--seed",   "5",        "--dt",
                                           "0.0333333", "--json",   "--player", "bot,random"};
  std::vector<std::string> one = common;
  std::vector<std::string> forked = common;
  // Only this list adds jobs and a plot, so the comparison below also shows that plotting puts
  // nothing extra on standard output.
  forked.insert(forked.end(), {"--jobs", "2", "--plot", plot.string()});
  const nlohmann::json alone = RunSimJson(one);
  const nlohmann::json side_by_side = RunSimJson(forked);
  // Two players give an object keyed by player name, where the single-player runs above give a
  // bare array.
  ASSERT_TRUE(alone.is_object() && alone.contains("bot") && alone.contains("random"))
      << alone.dump();
  EXPECT_EQ(alone, side_by_side);
  EXPECT_EQ(alone["random"].size(), 2u);
  EXPECT_EQ(alone["random"][0]["level"], 3);
  std::ifstream in(plot);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The text is already in memory, so the file goes before any check on it can fail.
  std::filesystem::remove(plot);
  EXPECT_EQ(svg.rfind("<svg", 0), 0u) << svg.substr(0, 80);
  // Three panels for two players make at most 6 lines; a random player without a win has no
  // duration line, which leaves 5.
  size_t lines = 0;
  for (size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1))
    ++lines;
  // Win rate and reward for both players; duration only for players with a winning run.
  EXPECT_GE(lines, 5u);
  EXPECT_NE(svg.find(">random</text>"), std::string::npos);
}

TEST(SimTool, RefusesAPlayerItDoesNotKnow) {
  std::string error;
  // One unknown name refuses the whole list, even beside a known one.
  EXPECT_FALSE(ParseAppOptions({"sim", "--player", "bot,lucky"}, error).has_value());
  EXPECT_NE(error.find("--player"), std::string::npos) << error;
}

TEST(SimTool, RefusesALevelRangeItCannotRead) {
  std::string error;
  const std::optional<AppOptions> options = ParseAppOptions({"sim", "--levels", "3-x"}, error);
  // Parsing accepts the malformed range; RunSim is what rejects it, with status 2 and a message on
  // standard error.
  ASSERT_TRUE(options.has_value()) << error;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunSim(*options, MS_RESOURCES_DIR), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("--levels"), std::string::npos);
}

}  // namespace
}  // namespace e2e
