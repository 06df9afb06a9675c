#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace engine {
class World;
}

// Timed input events replayed into the headless host: pointer presses, moves and
// releases, clicks on named UI objects, and network changes.
struct InputEvent {
  enum class Type { Down, Move, Up, Click, Network };
  double t = 0.0;
  Type type = Type::Move;
  engine::Vec2 position{0.0f};  // pixels, x right, y up
  std::string target;           // Click: the name of an active UI object
  bool online = true;           // Network
};

class InputReplay {
 public:
  // Reads JSON lines; a bad line is skipped with one log line naming the file and line. A
  // line longer than kMaxLineBytes, or more than kMaxEvents events, refuses the whole file
  // (false, with a line saying which): an input file is a recording, never that large.
  bool Load(const std::filesystem::path& file);
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  static constexpr size_t kMaxEvents = 1'000'000;
  void Add(InputEvent event);
  // Hands every event to the world's timed input: each is applied to the pointer or the
  // device at the start of the first step that begins at or after its time (seconds of
  // game time), whatever the display frame time. A click presses at its step and releases
  // at the next one. The events are handed over once; later calls add only new ones.
  void QueueInto(engine::World& world);
  size_t EventCount() const { return events_.size(); }

 private:
  std::vector<InputEvent> events_;
  size_t queued_ = 0;
};
