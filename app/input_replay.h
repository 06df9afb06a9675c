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
  // Reads JSON lines; a bad line is skipped with one log line naming the file and line.
  bool Load(const std::filesystem::path& file);
  void Add(InputEvent event);
  // Applies every event due at `time` (seconds since start) to the world's pointer and
  // device. A click presses now and releases on the next call.
  void Apply(engine::World& world, double time);
  bool Finished() const { return next_ >= events_.size() && !pending_release_; }

 private:
  std::vector<InputEvent> events_;
  size_t next_ = 0;
  bool pending_release_ = false;
  engine::Vec2 release_at_{0.0f};
};
