#include "engine/platform/log.h"

#include <cstdio>

namespace engine {
namespace {

// nullptr means standard output. Single-threaded by contract: the main thread logs.
LogSink* g_sink = nullptr;

}  // namespace

void WriteLogLineToStdout(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  for (const char c : line) {
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += c;
    }
  }
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void Log(std::string_view line) {
  if (g_sink != nullptr) {
    g_sink->Write(line);
  } else {
    WriteLogLineToStdout(line);
  }
}

LogSink* SetLogSink(LogSink* sink) {
  LogSink* const previous = g_sink;
  g_sink = sink;
  return previous;
}

ScopedLogCapture::ScopedLogCapture(Mode mode) : mode_(mode), previous_(SetLogSink(this)) {}

ScopedLogCapture::~ScopedLogCapture() {
  SetLogSink(previous_);
}

void ScopedLogCapture::Write(std::string_view line) {
  lines_.emplace_back(line);
  if (mode_ != Mode::AlsoForward) return;
  if (previous_ != nullptr) {
    previous_->Write(line);
  } else {
    WriteLogLineToStdout(line);
  }
}

}  // namespace engine
