#pragma once
// One change of the primary pointer as a host's backend reported it, stamped with the
// host's clock (the clock its frame loop runs on). Hosts collect these between frames; the
// UI's pointer input places them on the game clock (QueuePointerEvents).

#include "engine/math/vec.h"

namespace engine {

struct PointerEvent {
  enum class Kind { Move, Down, Up };
  Kind kind = Kind::Move;
  Vec2 position{0.0f};  // screen pixels, x right, y up, origin bottom-left
  double seconds = 0.0;
};

}  // namespace engine
