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
  uint32_t index = 0;
  if (!free_routines_.empty()) {
    index = free_routines_.back();
    free_routines_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  RoutineSlot& slot = routines_[index];
  slot.step = std::move(step);
  slot.owner = owner;
  slot.wait_left = 0.0;
  slot.start_frame = frame_count_;
  slot.running = true;
  const RoutineHandle handle{index, slot.generation};
  owner->routines_.push_back(handle);
  routine_order_.push_back(handle);
  StepRoutine(index);  // the first step runs inside the starting call
  return handle;
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  if (handle.index == 0 || handle.index >= routines_.size()) return false;
  const RoutineSlot& slot = routines_[handle.index];
  return slot.running && slot.generation == handle.generation;
}

void World::StopRoutine(RoutineHandle handle) {
  if (IsRoutineRunning(handle)) EndRoutine(handle.index);
}

void World::EndRoutine(uint32_t index) {
  RoutineSlot& slot = routines_[index];
  if (!slot.running) return;
  slot.running = false;
  const RoutineHandle handle{index, slot.generation};
  if (slot.owner != nullptr) {
    auto& list = slot.owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  slot.owner = nullptr;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  // The step function may be the one running now: release it only after it returns
  // (StepRoutine swaps it out), never from inside its own call.
  free_routines_.push_back(index);
}

bool World::StepRoutine(uint32_t index) {
  const uint32_t generation = routines_[index].generation;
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
  RoutineSlot& slot = routines_[index];
  if (!slot.running || slot.generation != generation) return false;  // stopped meanwhile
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
    RoutineSlot& slot = routines_[handle.index];
    // A routine started during this frame already ran its first step.
    if (!slot.running || slot.generation != handle.generation || slot.start_frame == frame_count_) {
      continue;
    }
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
