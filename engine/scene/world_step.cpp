// One display frame as whole fixed steps, and the frame order of one step.
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/scene/world_guarded.h"

namespace engine {

namespace {
// How many entries ahead the every-frame passes ask for the memory they will read next.
constexpr size_t kPrefetchAhead = 8;
}  // namespace

void World::SetStepLength(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    Log("world: a step length of " + std::to_string(seconds) +
        " s is not a positive number of seconds; the step stays " + std::to_string(step_length_) +
        " s");
    return;
  }
  step_length_ = seconds;
}

float World::StepAlpha() const {
  const double alpha = accumulator_ / static_cast<double>(step_length_);
  return static_cast<float>(std::clamp(alpha, 0.0, std::nextafter(1.0, 0.0)));
}

void World::SetStepInputSource(std::function<void(World&)> source) {
  step_input_ = std::move(source);
  step_input_replaced_ = true;
}

void World::QueueInput(double time, std::function<void(World&)> apply) {
  if (!apply) return;
  if (!std::isfinite(time)) time = time_;
  TimedInput event{time, input_sequence_++, std::move(apply)};
  // Equal times keep the order of queueing: insert after every event not later.
  auto at = std::upper_bound(input_queue_.begin(), input_queue_.end(), time,
                             [](double t, const TimedInput& e) { return t < e.time; });
  input_queue_.insert(at, std::move(event));
}

void World::ApplyDueInput() {
  if (step_input_) {
    // Moved out while it runs (no copy, no allocation): the source may replace itself,
    // which must not destroy the call in progress.
    std::function<void(World&)> source = std::move(step_input_);
    step_input_ = nullptr;
    step_input_replaced_ = false;
    try {
      source(*this);
    } catch (const std::exception& e) {
      ReportFailure(nullptr, "step input", e.what());
    } catch (...) {
      ReportFailure(nullptr, "step input", "unknown failure");
    }
    if (!step_input_replaced_) step_input_ = std::move(source);
  }
  // An event belongs to the first step that starts at or after its time; the tolerance
  // absorbs the rounding of a sum of steps (84 steps of 1/60 s start at 1.4 s).
  const double step_start = time_ + 1e-9;
  size_t due = 0;
  while (due < input_queue_.size() && input_queue_[due].time <= step_start) ++due;
  if (due == 0) return;
  // Take the due events out first: an event may queue others (a click's release).
  std::vector<TimedInput> now(
      std::make_move_iterator(input_queue_.begin()),
      std::make_move_iterator(input_queue_.begin() + static_cast<std::ptrdiff_t>(due)));
  input_queue_.erase(input_queue_.begin(), input_queue_.begin() + static_cast<std::ptrdiff_t>(due));
  for (TimedInput& event : now) {
    try {
      event.apply(*this);
    } catch (const std::exception& e) {
      ReportFailure(nullptr, "timed input", e.what());
    } catch (...) {
      ReportFailure(nullptr, "timed input", "unknown failure");
    }
  }
}

void World::Tick(float display_dt) {
  if (in_tick_) throw std::logic_error("World::Tick called from inside a frame");
  if (!std::isfinite(display_dt) || display_dt < 0.0f) {
    if (!bad_frame_time_logged_) {
      Log("world: a display frame time of " + std::to_string(display_dt) +
          " s is not a number of seconds >= 0; it counts as 0 (logged once)");
      bad_frame_time_logged_ = true;
    }
    display_dt = 0.0f;
  }
  const double step = static_cast<double>(step_length_);
  // A step is due when the time left over reaches it, up to rounding: twelve float steps
  // of 1/60 s add up to a little more than a float 1/5 s.
  const double tolerance = step * 1e-4;
  // A step longer than the clamp still runs once per display frame that lasts it: clamping
  // to kMaxFrameTime alone would leave such a world a step behind every other frame.
  const double max_frame = std::max(static_cast<double>(kMaxFrameTime), step);
  accumulator_ += std::min(static_cast<double>(display_dt), max_frame);
  const int max_steps = std::max(1, static_cast<int>(std::floor(max_frame / step + 1e-4)));
  int steps = 0;
  while (accumulator_ + tolerance >= step && steps < max_steps) {
    accumulator_ = std::max(0.0, accumulator_ - step);
    ++steps;
    RunStep();
  }
  // The clamp: what does not fit in this display frame's steps is dropped, all but the
  // fraction of a step that keeps the drawing between two steps.
  if (accumulator_ + tolerance >= step) accumulator_ = std::fmod(accumulator_, step);
  steps_last_tick_ = steps;
}

void World::RunStep() {
  in_tick_ = true;
  ApplyDueInput();
  time_ += static_cast<double>(step_length_);
  ++frame_count_;

  const float dt = step_length_;
  // A system first used during this step joins from the next one. The list is the
  // world's own, refilled each step (no allocation once it has its size).
  step_systems_.clear();
  for (const auto& system : systems_) step_systems_.push_back(system.get());
  for (WorldSystem* system : step_systems_) system->BeforeFrame(dt);
  RunStarts();
  RunUpdates(false);
  RunRoutines();
  RunUpdates(true);
  FlushDestroyQueue();
  for (WorldSystem* system : step_systems_) system->AfterFrame();

  // Drop every list's pointers to destroyed components before their memory goes.
  if (needs_compact_) Compact();
  graveyard_.clear();
  in_tick_ = false;
}

void World::QueueStart(Component* component) {
  if (component->in_start_queue_) return;
  component->in_start_queue_ = true;
  // In creation order: a new component's place is the end (one created during the pass
  // joins it); one turning live again goes back among the others.
  auto at = std::upper_bound(
      start_queue_.begin(), start_queue_.end(), component->start_serial_,
      [](uint64_t serial, const Component* queued) { return serial < queued->start_serial_; });
  start_queue_.insert(at, component);
}

void World::RunStarts() {
  if (start_queue_.empty()) return;
  // Components queued during this phase behind the one starting join it (the length is read
  // each time). One queued in front of it waits for the next pass, as it would have in its
  // place; it moves the one starting a place on, which the loop meets again, started.
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i];
    if (!c->IsAlive() || c->started_ || !c->live_) continue;
    c->started_ = true;
    Guarded(c, "before the first frame", [&] { c->OnStart(); });
  }
  // Started, destroyed or not live: out. A live one that has not started (queued in front of
  // the one starting) stays.
  std::erase_if(start_queue_, [](Component* c) {
    if (!c->IsAlive()) return true;
    const bool waits = c->live_ && !c->started_;
    if (!waits) c->in_start_queue_ = false;
    return !waits;
  });
}

void World::RunUpdates(bool late) {
  // Components added during the pass wait for their first frame: only those that were
  // there when the pass began are visited. Each list holds, in creation order, the
  // components whose type has that step.
  const std::vector<Component*>& list = late ? late_components_ : update_components_;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // The components lie all over the heap: ask for one a few places ahead while this one
    // runs, so that its flags are in cache when the loop reaches it. A hint only.
    if (i + kPrefetchAhead < count) __builtin_prefetch(list[i + kPrefetchAhead]);
    Component* c = list[i];
    if (!c->IsAlive() || !c->live_ || !c->started_) continue;
    if (late) {
      Guarded(c, "after the frame's updates", [&] { c->OnLateUpdate(); });
    } else {
      Guarded(c, "every frame", [&] { c->OnUpdate(); });
    }
  }
}

void World::FlushDestroyQueue() {
  // Destroy calls made by OnDestroy callbacks join this flush.
  for (size_t i = 0; i < destroy_queue_.size(); ++i) {
    Object* target = Resolve(destroy_queue_[i]);
    if (target == nullptr) continue;
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
      DestroyNow(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
      DestroyNow(component);
    }
  }
  destroy_queue_.clear();
}

void World::Compact() {
  std::erase_if(update_components_, [](Component* c) { return !c->IsAlive(); });
  std::erase_if(late_components_, [](Component* c) { return !c->IsAlive(); });
  // A component destroyed before its first frame is still queued for it.
  std::erase_if(start_queue_, [](Component* c) { return !c->IsAlive(); });
  needs_compact_ = false;
}

}  // namespace engine
