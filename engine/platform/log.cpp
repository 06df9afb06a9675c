/*
 * Routes each logged line to the single installed sink, or to standard output while g_sink is
 * null. A capture installs itself as that sink when constructed and puts back the one it replaced
 * when destroyed, so nested captures form a chain through previous_.
 */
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

std::string ShortenForMessage(std::string_view text) {
  constexpr size_t kLongest = 80;
  constexpr size_t kKept = 64;
  if (text.size() <= kLongest) return std::string(text);
  // Steps back over UTF-8 continuation bytes so that no character is split: with a three-byte
  // character starting at byte 63, cut moves from 64 to 63.
  size_t cut = kKept;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…(" + std::to_string(text.size()) + " bytes)";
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
  // Goes to the previous sink directly, since Log would call this capture again without end.
  if (previous_ != nullptr) {
    previous_->Write(line);
  } else {
    WriteLogLineToStdout(line);
  }
}

}  // namespace engine
