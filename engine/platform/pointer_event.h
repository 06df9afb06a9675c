#pragma once
// One change of the primary pointer as a host's backend reported it, stamped with the
// host's clock (the clock its frame loop runs on). Hosts collect these between frames; the
// UI's pointer input places them on the game clock (QueuePointerEvents).

#include "engine/math/vec.h"

namespace engine {

struct PointerEvent {
  enum class Kind { Move, Down, Up };
  Kind kind = Kind::Move;
  // Screen points (CSS pixels, window coordinates), x right, y up, origin bottom-left.
  Vec2 position{0.0f};
  double seconds = 0.0;
};

}  // namespace engine
