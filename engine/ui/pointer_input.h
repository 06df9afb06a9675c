#pragma once
// The primary pointer (the mouse, or on a touch screen the touch) and the screen size, as
// the host reports them. One per world; the host (or the headless input replay, or a test)
// sets them, the UI pointer routing and game code read them.
//
// Hosts report pointer changes in screen points (CSS pixels on the web, window coordinates
// on the desktop), a unit that never changes while the game runs; the UI lays out and hits
// in screen pixels, which a host may draw more or fewer of per point from one frame to the
// next. The held position is re-based whenever that ratio changes, so the position and the
// screen size are always in pixels of the same ratio.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"
#include "engine/platform/pointer_event.h"

namespace engine {

class World;

// A change of the pressed state, kept until the pointer routing takes it, so that a press
// and a release reported between two frames are both seen.
struct PointerTransition {
  Vec2 position{0.0f};
  bool pressed = false;
};

// Hands the pointer events a host saw during one display frame to the world's timed input,
// each placed on the game clock where it happened within the frame: the frame spans the
// host clock from `frame_start_seconds` and the game clock from the world's DisplayTime()
// for `display_dt` (as the world clamps it). Each is then applied at the step it falls in,
// in order, so a press and a release within one frame both reach the UI. The events'
// positions are screen points; each becomes pixels at the ratio in force when it is
// applied. Call before the frame's World::Tick.
void QueuePointerEvents(World& world, const std::vector<PointerEvent>& events,
                        double frame_start_seconds, float display_dt);

class PointerInput {
 public:
  static PointerInput& Of(World& world);

  // Screen pixels, x right, y up, origin at the bottom-left corner.
  Vec2 Position() const { return position_; }
  bool Pressed() const { return pressed_; }
  // Records the pointer's state; a change of `pressed` is also queued for the routing.
  void SetPointer(Vec2 position, bool pressed);
  // Told of every SetPointer call as it is made (a recorder of the input); one at a time,
  // an empty function removes it. It must not set the pointer itself.
  void SetObserver(std::function<void(Vec2 position, bool pressed)> observer) {
    observer_ = std::move(observer);
  }

  // The pointer in the play area's reference pixels: the screen's width is
  // kPlayAreaReferenceWidth of them whatever its pixels, y on the same scale. Drags are
  // measured in this unit, so they feel the same on every screen and drawing resolution.
  Vec2 PlayAreaPosition() const;
  static constexpr float kPlayAreaReferenceWidth = 750.0f;

  // A replay's input is measured on the screen it was recorded on, whatever this screen is.
  // With a recorded screen (pixels) set, SetRecordedPointer takes positions in its pixels:
  // the game's play-area position and steering width are computed from them exactly as on
  // that screen, while Position() (and the routing's hit tests) gets the same place mapped
  // proportionally onto this screen. Nothing (or a size that is not positive) ends it.
  void SetRecordedScreen(std::optional<Vec2> size);
  void SetRecordedPointer(Vec2 recorded_position, bool pressed);
  // The position and screen size the input is measured in: the recorded screen's pixels
  // while one is set, else Position() and ScreenSize(). The observer is told positions in
  // this unit.
  Vec2 InputPosition() const { return recorded_screen_ ? recorded_position_ : position_; }
  Vec2 InputScreenSize() const { return recorded_screen_ ? *recorded_screen_ : screen_size_; }

  // Screen size in pixels; 750 x 1334 until a host sets it. Sizes that are not positive
  // are ignored.
  Vec2 ScreenSize() const { return screen_size_; }
  void SetScreenSize(Vec2 size);
  // Screen pixels per screen point; 1 until a host sets it. A new ratio re-bases the held
  // position (the pointer stays where it is on the screen); ratios that are not positive
  // are ignored.
  float PixelRatio() const { return pixel_ratio_; }
  void SetPixelRatio(float pixels_per_point);

  // The queued changes of the pressed state, oldest first; the queue is left empty.
  std::vector<PointerTransition> TakeTransitions();

  // Older changes are dropped beyond this many (nobody is taking them).
  static constexpr size_t kMaxQueuedTransitions = 32;

 private:
  Vec2 position_{0.0f};
  bool pressed_ = false;
  bool queued_pressed_ = false;  // the pressed state after the last queued change
  Vec2 screen_size_{750.0f, 1334.0f};
  float pixel_ratio_ = 1.0f;
  std::vector<PointerTransition> transitions_;
  std::optional<Vec2> recorded_screen_;
  Vec2 recorded_position_{0.0f};
  // Records the state with `position` in this screen's pixels and `input` in the input's unit.
  void Apply(Vec2 position, Vec2 input, bool pressed);
  // A recorded-screen position on this screen: the same fraction of each side (exactly the
  // same value on a screen of the recorded size).
  Vec2 OnScreen(Vec2 recorded) const;
  std::function<void(Vec2, bool)> observer_;
};

// QA "click by name": the centre (screen pixels) of the screen rectangle of the first UI
// object of that name that is active, in drawing order; nothing when there is none.
// Defined with the UI layout (ui_layout.cpp).
std::optional<Vec2> ScreenCentreOf(World& world, std::string_view name);

}  // namespace engine
