// The QA replay: one seed and one input file give one trace, frame for frame.
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/app_options.h"
#include "app/trace_writer.h"

#include "whole_game.h"

namespace e2e {
namespace {

// Replays scripted pointer input under a fixed seed and compares the JSON-lines traces the app
// writes. Each run boots afresh with the stored preferences removed, plays a set span, and resets
// the app so that the trace is complete before it is read. Two runs at one frame time must match
// line by line; runs at different frame times are matched by game time instead. The last test
// holds the help text against a live trace record.
TEST_F(WholeGame, SameSeedAndInputGiveTheSameTraceFrameForFrame) {
  // Press, drag right and left across the first gates and the obstacle, let go, press again.
  const std::filesystem::path input = data_dir_ / "input.jsonl";
  std::ofstream(input) << R"({"t": 1.2, "type": "down", "x": 375, "y": 500})"
                          "\n"
                       << R"({"t": 1.6, "type": "move", "x": 600, "y": 520})"
                          "\n"
                       << R"({"t": 3.0, "type": "move", "x": 200, "y": 480})"
                          "\n"
                       << R"({"t": 4.5, "type": "up"})"
                          "\n"
                       << R"({"t": 5.0, "type": "down", "x": 300, "y": 500})"
                          "\n"
                       << R"({"t": 7.0, "type": "move", "x": 500, "y": 500})"
                          "\n";
  std::vector<std::string> traces;
  for (int run = 0; run < 2; ++run) {
    AppOptions options = Options();
    options.seed = 41;
    options.input = input;
    options.trace = data_dir_ / ("trace" + std::to_string(run) + ".jsonl");
    // Both runs share data_dir_, so a record saved by the first would otherwise change where the
    // second starts.
    std::filesystem::remove_all(data_dir_ / "prefs.json");
    Boot(options);
    Frames(360);
    app_.reset();  // closes the trace
    traces.push_back(ReadAll(options.trace));
  }
  ASSERT_FALSE(traces[0].empty());
  EXPECT_NE(traces[0].find("\"state\":\"Runing\""), std::string::npos)
      << "the replay started the run";
  std::istringstream a(traces[0]);
  std::istringstream b(traces[1]);
  std::string line_a;
  std::string line_b;
  int frame = 0;
  while (std::getline(a, line_a)) {
    ++frame;
    ASSERT_TRUE(std::getline(b, line_b)) << "the second trace ends at frame " << frame;
    ASSERT_EQ(line_a, line_b) << "the traces part at frame " << frame;
  }
  // The loop ends with the first trace, so extra lines in the second would go unnoticed without
  // this.
  EXPECT_FALSE(std::getline(b, line_b)) << "the second trace is longer";
  EXPECT_EQ(frame, 360);
}

TEST_F(WholeGame, TheReplayIsTheSameGameAtEveryDisplayFrameTime) {
  const std::filesystem::path input = data_dir_ / "input.jsonl";
  std::ofstream(input) << R"({"t": 1.2, "type": "down", "x": 375, "y": 500})"
                          "\n"
                       << R"({"t": 1.6, "type": "move", "x": 450, "y": 520})"
                          "\n"
                       << R"({"t": 3.0, "type": "move", "x": 330, "y": 480})"
                          "\n"
                       << R"({"t": 4.5, "type": "up"})"
                          "\n"
                       << R"({"t": 5.0, "type": "down", "x": 300, "y": 500})"
                          "\n";
  constexpr double kSeconds = 8.0;
  // Trace rows by game time, without the display frame number.
  std::vector<std::map<double, std::string>> runs;
  // The 1/60 s run comes first because runs[0] is the reference for the others.
  for (const float dt : {1.0f / 60.0f, 1.0f / 144.0f, 1.0f / 30.0f, 1.0f / 5.0f}) {
    AppOptions options = Options();
    options.seed = 41;
    options.dt = dt;
    options.input = input;
    options.trace = data_dir_ / "trace.jsonl";
    std::filesystem::remove_all(data_dir_ / "prefs.json");
    GameApp& app = Boot(options);
    // Set before the first frame, so that all four runs advance the game by the same step and only
    // the display frame time differs.
    app.World().SetStepLength(engine::World::kDefaultStepLength);  // the shipped step
    // Gives 480, 1152, 240 and 40 frames for the four frame times.
    const int frames = static_cast<int>(std::ceil(kSeconds / dt));
    for (int i = 0; i < frames; ++i) app.Frame(dt);
    app_.reset();  // closes the trace
    std::map<double, std::string> rows;
    std::istringstream lines(ReadAll(options.trace));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      nlohmann::json row = nlohmann::json::parse(line);
      EXPECT_EQ(row["frame"].get<int>(), ++count) << "one row per display frame";
      const double t = row["t"].get<double>();
      // The same game time falls on different frame numbers, about 60 against 5 at one second for
      // 1/60 s and 1/5 s, so the number has to go before rows are compared.
      row.erase("frame");
      // If several display frames report the same time, the last row wins.
      rows[t] = row.dump();
    }
    EXPECT_EQ(count, frames);
    runs.push_back(std::move(rows));
  }
  ASSERT_NE(runs[0].rbegin()->second.find("\"state\":\"Runing\""), std::string::npos)
      << "the replay started the run";
  for (size_t r = 1; r < runs.size(); ++r) {
    size_t common = 0;
    for (const auto& [t, row] : runs[r]) {
      const auto same = runs[0].find(t);
      // Times must match exactly as doubles; a row whose time the reference lacks is skipped, not
      // failed.
      if (same == runs[0].end()) continue;
      ++common;
      ASSERT_EQ(row, same->second) << "run " << r << " parts from 1/60 s at t = " << t;
    }
    // Keeps the skipping from hiding a run that shares almost no times: 8 s at 5 frames a second
    // is 40 rows, and one may be missing, so at least 39 must match.
    EXPECT_GE(common, static_cast<size_t>(kSeconds * 5.0) - 1) << "run " << r;
  }
}

// Whoever reads a trace learns its fields from --help: each one the trace writes is named
// there, and so is every game state the "state" field can hold.
TEST_F(WholeGame, HelpNamesEveryTraceFieldAndState) {
  GameApp& app = Boot(Options());
  Frames(3);
  const std::string help = AppHelpText();
  const nlohmann::ordered_json record = TraceRecord(app.World(), 0, app.World().Time());
  for (const auto& [key, value] : record.items()) {
    // The word boundaries keep a short key such as "t" from being found inside "state".
    EXPECT_TRUE(std::regex_search(help, std::regex("\\b" + key + "\\b"))) << key;
  }
  // One record holds only the current state, so the names are listed by hand; a new state has to
  // be added here to be checked.
  for (const char* state : {"None", "Ready", "Runing", "WaitWin", "WaitLose", "Win", "Lose"}) {
    EXPECT_TRUE(std::regex_search(help, std::regex(std::string("\\b") + state + "\\b"))) << state;
  }
}

}  // namespace
}  // namespace e2e
