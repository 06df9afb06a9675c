/*
 * Keeps the pointer in two units, this screen's pixels and the unit the input was measured in,
 * which differ only while a recorded screen is set. Live and recorded positions both end in Apply,
 * which tells the observer, stores the state and queues changes of the pressed state until
 * TakeTransitions empties the queue. Changes of screen size or pixel ratio recompute the held
 * position.
 */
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
  Vec2 input = position;
  // On a screen 1500 wide with a recorded width of 750, x 300 becomes 150.
  if (recorded_screen_) {
    input = Vec2(position.x / screen_size_.x * recorded_screen_->x,
                 position.y / screen_size_.y * recorded_screen_->y);
  }
  Apply(position, input, pressed);
}

void PointerInput::SetRecordedPointer(Vec2 recorded_position, bool pressed) {
  if (!recorded_screen_) {
    SetPointer(recorded_position, pressed);
    return;
  }
  Apply(OnScreen(recorded_position), recorded_position, pressed);
}

void PointerInput::SetRecordedScreen(std::optional<Vec2> size) {
  // Written as negated comparisons so that NaN is rejected too.
  if (size && (!(size->x > 0.0f) || !(size->y > 0.0f))) size.reset();
  // Only on entering recorded mode: a later change of recorded size keeps the recorded position as
  // it stands.
  if (size && !recorded_screen_) {
    recorded_position_ =
        Vec2(position_.x / screen_size_.x * size->x, position_.y / screen_size_.y * size->y);
  }
  recorded_screen_ = size;
  if (recorded_screen_) position_ = OnScreen(recorded_position_);
}

Vec2 PointerInput::OnScreen(Vec2 recorded) const {
  const Vec2 from = *recorded_screen_;
  // Equal sides return p itself, since dividing and multiplying back could round it to another
  // float.
  const auto axis = [](float p, float recorded_side, float side) {
    return recorded_side == side ? p : p / recorded_side * side;
  };
  return Vec2(axis(recorded.x, from.x, screen_size_.x), axis(recorded.y, from.y, screen_size_.y));
}

void PointerInput::Apply(Vec2 position, Vec2 input, bool pressed) {
  // Runs before the state is stored, so the observer still reads the previous position from this
  // object.
  if (observer_) observer_(input, pressed);
  position_ = position;
  recorded_position_ = input;
  pressed_ = pressed;
  // A move without a press or release updates the position but queues nothing.
  if (pressed == queued_pressed_) return;
  queued_pressed_ = pressed;
  if (transitions_.size() >= kMaxQueuedTransitions) transitions_.erase(transitions_.begin());
  transitions_.push_back(PointerTransition{position, pressed});
}

void QueuePointerEvents(World& world, const std::vector<PointerEvent>& events,
                        double frame_start_seconds, float display_dt) {
  const double start = world.DisplayTime();
  // A NaN, infinite or non-positive frame time gives a span of 0, which places every event at the
  // frame's start.
  const double span = std::isfinite(display_dt) && display_dt > 0.0f
                          ? static_cast<double>(std::min(display_dt, World::kMaxFrameTime))
                          : 0.0;
  for (const PointerEvent& e : events) {
    // Events outside the frame are pulled to its edges: with a span of 0.016, one 0.020 after the
    // start lands at 0.016.
    const double offset = std::clamp(e.seconds - frame_start_seconds, 0.0, span);
    world.QueueInput(start + offset, [e](World& w) {
      PointerInput& pointer = PointerInput::Of(w);
      // The ratio is read when the queued input runs, not when it is queued.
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
  if (recorded_screen_) position_ = OnScreen(recorded_position_);
}

void PointerInput::SetPixelRatio(float pixels_per_point) {
  if (!(pixels_per_point > 0.0f) || !std::isfinite(pixels_per_point)) return;
  if (pixels_per_point == pixel_ratio_) return;
  const float rebase = pixels_per_point / pixel_ratio_;
  // Going from ratio 1 to 2, a held x of 100 becomes 200; queued transitions need the same factor
  // to stay in step.
  position_ *= rebase;
  for (PointerTransition& t : transitions_) t.position *= rebase;
  pixel_ratio_ = pixels_per_point;
  // A recorded input keeps its place: it is mapped again once the new screen size is set.
  if (recorded_screen_) position_ = OnScreen(recorded_position_);
}

Vec2 PointerInput::PlayAreaPosition() const {
  // The same expression on the same values as on the recorded screen: bit-identical.
  return InputPosition() * (kPlayAreaReferenceWidth / InputScreenSize().x);
}

std::vector<PointerTransition> PointerInput::TakeTransitions() {
  return std::exchange(transitions_, {});
}

}  // namespace engine
