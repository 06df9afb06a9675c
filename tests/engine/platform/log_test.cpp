/*
 * Checks that Log puts one line on standard output per call, and that a ScopedLogCapture takes
 * those lines for as long as it is in scope. Captures nest: the newest one alive gets each line,
 * hands it to the one before it only in AlsoForward mode, and gives the role back when it is
 * destroyed.
 */
#include "engine/platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(LogTest, StdoutGetsExactlyOneLinePerCall) {
  CaptureStdout();
  Log("游戏开始：Game");
  Log("two\nlines\r");
  Log("");
  // A newline or carriage return inside the message comes out as a backslash and a letter, so one
  // call can't spread over two lines. The empty message still yields its own bare newline.
  EXPECT_EQ(GetCapturedStdout(), "游戏开始：Game\ntwo\\nlines\\r\n\n");
}

TEST(LogTest, CaptureTakesLinesInOrderAndKeepsThemFromStdout) {
  CaptureStdout();
  std::vector<std::string> lines;
  {
    ScopedLogCapture capture;
    Log("first");
    Log("second");
    lines = capture.Lines();
  }
  Log("after");
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(GetCapturedStdout(), "after\n");
}

TEST(LogTest, NestedCapturesRestoreTheirPredecessor) {
  ScopedLogCapture outer;
  Log("to outer");
  {
    ScopedLogCapture inner;
    Log("to inner");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"to inner"});
  }
  Log("to outer again");
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"to outer", "to outer again"}));
}

TEST(LogTest, ForwardingCapturePassesLinesOnToThePreviousSink) {
  ScopedLogCapture outer;
  {
    ScopedLogCapture inner(ScopedLogCapture::Mode::AlsoForward);
    Log("both");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
  }
  EXPECT_EQ(outer.Lines(), std::vector<std::string>{"both"});
}

TEST(LogTest, ForwardingOutermostCaptureAlsoWritesStdout) {
  CaptureStdout();
  {
    ScopedLogCapture capture(ScopedLogCapture::Mode::AlsoForward);
    Log("seen twice");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"seen twice"});
  }
  EXPECT_EQ(GetCapturedStdout(), "seen twice\n");
}

}  // namespace
}  // namespace engine
