#include "engine/ui/pointer_input.h"

#include <utility>

#include "engine/scene/world.h"

namespace engine {

PointerInput& PointerInput::Of(World& world) {
  return world.State<PointerInput>();
}

void PointerInput::SetPointer(Vec2 position, bool pressed) {
  position_ = position;
  pressed_ = pressed;
  if (pressed == queued_pressed_) return;
  queued_pressed_ = pressed;
  if (transitions_.size() >= kMaxQueuedTransitions) transitions_.erase(transitions_.begin());
  transitions_.push_back(PointerTransition{position, pressed});
}

void PointerInput::SetScreenSize(Vec2 size) {
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
  screen_size_ = size;
}

std::vector<PointerTransition> PointerInput::TakeTransitions() {
  return std::exchange(transitions_, {});
}

}  // namespace engine
