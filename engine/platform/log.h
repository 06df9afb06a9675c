#pragma once
// The platform log: one UTF-8 line per call, to standard output unless a sink is installed.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Receives every logged line (without a line terminator).
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};

// Writes one line. On standard output each call is exactly one line: embedded CR and LF
// are written as the two characters "\n" / "\r", and the stream is flushed at once.
void Log(std::string_view line);

// Installs `sink` (nullptr: standard output) and returns the previous one (nullptr when it
// was standard output). The sink is not owned and must outlive its installation.
LogSink* SetLogSink(LogSink* sink);

// Writes one line to standard output, bypassing any installed sink.
void WriteLogLineToStdout(std::string_view line);

// A name or path quoted in a log line, kept short: text beyond 80 bytes keeps its first 64
// (whole UTF-8 characters) and says how long it was. Platform logs cut long lines, which
// would lose the reason at the end of the message.
std::string ShortenForMessage(std::string_view text);

// Collects the lines logged during its lifetime, then puts the previous sink back.
// Captures nest; they must end in the reverse order of their creation (as scopes do).
class ScopedLogCapture final : public LogSink {
 public:
  enum class Mode {
    Only,         // lines go to this capture only
    AlsoForward,  // lines are collected and passed on to the previous sink as well
  };

  explicit ScopedLogCapture(Mode mode = Mode::Only);
  ~ScopedLogCapture() override;
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

  void Write(std::string_view line) override;

 private:
  Mode mode_ = Mode::Only;
  LogSink* previous_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace engine
