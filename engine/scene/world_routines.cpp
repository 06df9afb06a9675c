// Frame routines: started inside the call, one step a frame, stopped by handle.
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/scene/world_guarded.h"

namespace engine {

RoutineHandle World::StartRoutine(Component* owner, RoutineFn step) {
  if (owner == nullptr || !owner->IsAlive() || !owner->owner_->ActiveInHierarchy()) {
    ReportFailure(owner, "starting a routine", "its object is inactive");
    return {};
  }
  const uint32_t index = routines_.Acquire(RoutineSlot{std::move(step), owner, 0.0, frame_count_});
  const RoutineHandle handle{index, routines_.GenerationOf(index)};
  owner->routines_.push_back(handle);
  routine_order_.push_back(handle);
  StepRoutine(index);  // the first step runs inside the starting call
  return handle;
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  return routines_.Holds(handle.index, handle.generation);
}

void World::StopRoutine(RoutineHandle handle) {
  if (IsRoutineRunning(handle)) EndRoutine(handle.index);
}

void World::EndRoutine(uint32_t index) {
  if (!routines_.IsLive(index)) return;
  const RoutineHandle handle{index, routines_.GenerationOf(index)};
  if (Component* owner = routines_[index].owner; owner != nullptr) {
    auto& list = owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  // Releasing destroys the slot's step function. The one running now is safe: StepRoutine
  // holds it on its own stack while it runs, so the slot's copy is empty then.
  routines_.Release(index);
}

bool World::StepRoutine(uint32_t index) {
  const uint32_t generation = routines_.GenerationOf(index);
  Component* owner = routines_[index].owner;
  // Keep the step alive on the stack while it runs: it may stop itself or start other
  // routines, which can reallocate the routine table.
  RoutineFn step = std::move(routines_[index].step);
  RoutineStep result = RoutineStep::Finish();
  try {
    result = step();
  } catch (const std::exception& e) {
    ReportFailure(owner, "routine step", e.what());
    result = RoutineStep::Finish();
  } catch (...) {
    ReportFailure(owner, "routine step", "unknown failure");
    result = RoutineStep::Finish();
  }
  if (!routines_.Holds(index, generation)) return false;  // stopped meanwhile
  RoutineSlot& slot = routines_[index];
  if (result.kind == RoutineStep::Kind::Finished) {
    EndRoutine(index);
    return false;
  }
  slot.step = std::move(step);
  slot.wait_left = result.kind == RoutineStep::Kind::WaitSeconds ? result.seconds : 0.0;
  return true;
}

void World::RunRoutines() {
  // Routines started during this pass already ran their first step: they wait for the
  // next frame.
  const size_t count = routine_order_.size();
  for (size_t i = 0; i < count; ++i) {
    const RoutineHandle handle = routine_order_[i];
    RoutineSlot* found = routines_.Find(handle.index, handle.generation);
    // A routine started during this frame already ran its first step.
    if (found == nullptr || found->start_frame == frame_count_) continue;
    RoutineSlot& slot = *found;
    if (slot.wait_left > 0.0) {
      slot.wait_left -= step_length_;
      // A tolerance so that 30 frames of 1/60 s end a 0.5 s wait.
      if (slot.wait_left > 1e-6) continue;
    }
    StepRoutine(handle.index);
  }
  std::erase_if(routine_order_, [this](const RoutineHandle& h) { return !IsRoutineRunning(h); });
}

}  // namespace engine
