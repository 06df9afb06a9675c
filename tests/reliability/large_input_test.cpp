// Input files (--input) as large as a careless or hostile hand makes them: the reading is
// bounded by line and by event count, with one line saying why the file is refused, and
// events in any order are played in time order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/input_replay.h"
#include "engine/platform/log.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "reliability_support.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

struct LargeInput {
  const char* name;
  std::string (*text)();  // the file's text; empty: read /dev/zero
  const char* refusal;    // in the one log line
};

void PrintTo(const LargeInput& c, std::ostream* out) {
  *out << c.name;
}

std::string Lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "{\"t\":0,\"type\":\"up\"}\n";
  return text;
}

const LargeInput kLargeInputs[] = {
    {"LineLongerThanTheLimit",
     [] {
       return Lines(3) + "{\"t\":1,\"type\":\"" + std::string(InputReplay::kMaxLineBytes, 'x') +
              "\"}\n";
     },
     "input.jsonl:4: the line is longer than 65536 bytes; the input file is refused"},
    {"EndlessBytesWithoutALineEnd", [] { return std::string(); },
     "zero:1: the line is longer than 65536 bytes; the input file is refused"},
    {"MoreEventsThanTheLimit", [] { return Lines(InputReplay::kMaxEvents + 1); },
     "input.jsonl: more than 1000000 events; the input file is refused"},
};

class LargeInputTest : public ::testing::TestWithParam<LargeInput> {
 protected:
  TempFolder folder_{"large_input"};
};

TEST_P(LargeInputTest, IsRefusedWithOneLine) {
  const std::string text = GetParam().text();
  fs::path file = "/dev/zero";
  if (!text.empty()) {
    file = folder_ / "input.jsonl";
    WriteFile(file, text);
  } else if (!fs::exists(file)) {
    GTEST_SKIP() << "no /dev/zero here";
  }
  engine::ScopedLogCapture log;
  InputReplay replay;
  EXPECT_FALSE(replay.Load(file));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], GetParam().refusal);
  EXPECT_EQ(replay.EventCount(), 0u) << "nothing of a refused file is played";
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeInputTest, ::testing::ValuesIn(kLargeInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines at the edges of the reading: the last one without its end, one exactly as long as the
// limit (with and without its end), blank ones and Windows line ends are each read whole.
struct LineEdge {
  const char* name;
  std::string (*text)();
  size_t events;
};

std::string UpPaddedTo(size_t bytes) {
  std::string line = "{\"t\":0,\"type\":\"up\"}";
  line.resize(bytes, ' ');
  return line;
}

const LineEdge kLineEdges[] = {
    {"LastLineWithoutItsEnd", [] { return Lines(2) + "{\"t\":0,\"type\":\"up\"}"; }, 3},
    {"LineAsLongAsTheLimit",
     [] { return Lines(1) + UpPaddedTo(InputReplay::kMaxLineBytes) + "\n"; }, 2},
    {"LastLineAsLongAsTheLimitWithoutItsEnd",
     [] { return Lines(1) + UpPaddedTo(InputReplay::kMaxLineBytes); }, 2},
    {"BlankLinesAndWindowsLineEnds",
     [] {
       return std::string("\n\r\n{\"t\":0,\"type\":\"up\"}\r\n\n{\"t\":1,\"type\":\"up\"}\r\n");
     },
     2},
};

class LineEdgeTest : public ::testing::TestWithParam<LineEdge> {
 protected:
  TempFolder folder_{"input_line_edges"};
};

TEST_P(LineEdgeTest, EveryEventIsReadWithoutAComplaint) {
  const fs::path file = folder_ / "input.jsonl";
  WriteFile(file, GetParam().text());
  engine::ScopedLogCapture log;
  InputReplay replay;
  EXPECT_TRUE(replay.Load(file));
  EXPECT_EQ(replay.EventCount(), GetParam().events);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEdgeTest, ::testing::ValuesIn(kLineEdges),
                         [](const auto& info) { return std::string(info.param.name); });

// The file lists its events backwards; the pointer still goes down, moves and comes up in
// time order, and events of equal time keep the file's order.
TEST(InputOutOfTimeOrder, IsPlayedInTimeOrder) {
  TempFolder folder("input_order");
  const fs::path file = folder / "input.jsonl";
  WriteFile(file,
            "{\"t\":0.30,\"type\":\"up\"}\n"
            "{\"t\":0.20,\"type\":\"move\",\"x\":30,\"y\":40}\n"
            "{\"t\":0.20,\"type\":\"move\",\"x\":50,\"y\":60}\n"
            "{\"t\":0.10,\"type\":\"down\",\"x\":10,\"y\":20}\n");
  engine::World world;
  world.SetStepLength(0.05f);
  InputReplay replay;
  ASSERT_TRUE(replay.Load(file));
  ASSERT_EQ(replay.EventCount(), 4u);
  replay.QueueInto(world);
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  struct Seen {
    bool pressed;
    float x;
  };
  std::vector<Seen> seen;
  for (int step = 0; step < 8; ++step) {
    world.Tick(0.05f);
    seen.push_back({pointer.Pressed(), pointer.Position().x});
  }
  // Steps start at 0, 0.05, …: the down applies at 0.10, the moves at 0.20, the up at 0.30.
  EXPECT_FALSE(seen[1].pressed);
  EXPECT_TRUE(seen[2].pressed);
  EXPECT_EQ(seen[2].x, 10.0f);
  EXPECT_TRUE(seen[4].pressed);
  EXPECT_EQ(seen[4].x, 50.0f) << "the later line of equal time wins";
  EXPECT_FALSE(seen[6].pressed);
}

}  // namespace
}  // namespace reliability
