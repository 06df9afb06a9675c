#include "engine/ui/pointer_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/world.h"

namespace engine {

PointerInput& PointerInput::Of(World& world) {
  return world.State<PointerInput>();
}

void PointerInput::SetPointer(Vec2 position, bool pressed) {
  if (observer_) observer_(position, pressed);
  position_ = position;
  pressed_ = pressed;
  if (pressed == queued_pressed_) return;
  queued_pressed_ = pressed;
  if (transitions_.size() >= kMaxQueuedTransitions) transitions_.erase(transitions_.begin());
  transitions_.push_back(PointerTransition{position, pressed});
}

void QueuePointerEvents(World& world, const std::vector<PointerEvent>& events,
                        double frame_start_seconds, float display_dt) {
  const double start = world.DisplayTime();
  const double span = std::isfinite(display_dt) && display_dt > 0.0f
                          ? static_cast<double>(std::min(display_dt, World::kMaxFrameTime))
                          : 0.0;
  for (const PointerEvent& e : events) {
    const double offset = std::clamp(e.seconds - frame_start_seconds, 0.0, span);
    world.QueueInput(start + offset, [e](World& w) {
      PointerInput& pointer = PointerInput::Of(w);
      const Vec2 pixels = e.position * pointer.PixelRatio();
      switch (e.kind) {
        case PointerEvent::Kind::Down:
          pointer.SetPointer(pixels, true);
          break;
        case PointerEvent::Kind::Up:
          pointer.SetPointer(pixels, false);
          break;
        case PointerEvent::Kind::Move:
          pointer.SetPointer(pixels, pointer.Pressed());
          break;
      }
    });
  }
}

void PointerInput::SetScreenSize(Vec2 size) {
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
  screen_size_ = size;
}

void PointerInput::SetPixelRatio(float pixels_per_point) {
  if (!(pixels_per_point > 0.0f) || !std::isfinite(pixels_per_point)) return;
  if (pixels_per_point == pixel_ratio_) return;
  const float rebase = pixels_per_point / pixel_ratio_;
  position_ *= rebase;
  for (PointerTransition& t : transitions_) t.position *= rebase;
  pixel_ratio_ = pixels_per_point;
}

Vec2 PointerInput::PlayAreaPosition() const {
  return position_ * (kPlayAreaReferenceWidth / screen_size_.x);
}

std::vector<PointerTransition> PointerInput::TakeTransitions() {
  return std::exchange(transitions_, {});
}

}  // namespace engine
