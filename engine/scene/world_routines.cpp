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
  const auto position = static_cast<uint32_t>(routines_.size());
  const uint32_t slot = routine_slots_.Acquire(position);
  const RoutineHandle handle{slot, routine_slots_.GenerationOf(slot)};
  routines_.push_back(RoutineRecord{std::move(step), owner, 0.0, frame_count_, handle, false});
  owner->routines_.push_back(handle);
  StepRoutine(position);  // the first step runs inside the starting call
  return handle;
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  return routine_slots_.Holds(handle.index, handle.generation);
}

void World::StopRoutine(RoutineHandle handle) {
  if (IsRoutineRunning(handle)) EndRoutine(handle.index);
}

void World::EndRoutine(uint32_t slot) {
  if (!routine_slots_.IsLive(slot)) return;
  RoutineRecord& record = routines_[routine_slots_[slot]];
  const RoutineHandle handle = record.handle;
  if (record.owner != nullptr) {
    record.owner->routines_.erase_value(handle);
  }
  record.owner = nullptr;
  record.ended = true;
  // The step function is destroyed last, once the tables are consistent: its captures'
  // destructors may start or stop routines (which can move the records). The one running
  // now is safe: StepRoutine holds it on its own stack, so the record's copy is empty.
  RoutineFn released = std::move(record.step);
  record.step = nullptr;
  routines_ended_ = true;
  routine_slots_.Release(slot);
}

bool World::StepRoutine(uint32_t position) {
  const RoutineHandle handle = routines_[position].handle;
  Component* owner = routines_[position].owner;
  // Keep the step alive on the stack while it runs: it may stop itself or start other
  // routines, which can reallocate the records.
  RoutineFn step = std::move(routines_[position].step);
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
  if (!IsRoutineRunning(handle)) return false;  // stopped meanwhile
  if (result.kind == RoutineStep::Kind::Finished) {
    EndRoutine(handle.index);
    return false;
  }
  RoutineRecord& record = routines_[routine_slots_[handle.index]];
  record.step = std::move(step);
  record.wait_left = result.kind == RoutineStep::Kind::WaitSeconds ? result.seconds : 0.0;
  return true;
}

void World::RunRoutines() {
  // Routines started during this pass already ran their first step: they wait for the
  // next frame. Records only grow during the pass (ended ones stay until it is over), so a
  // position stays valid throughout.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    // A step reads its component (a timer's, a tween's), which lies elsewhere on the heap:
    // ask for it a few routines ahead. A hint only.
    if (i + 8 < count) __builtin_prefetch(routines_[i + 8].owner);
    RoutineRecord& record = routines_[i];
    // A routine started during this frame already ran its first step.
    if (record.ended || record.start_frame == frame_count_) continue;
    if (record.wait_left > 0.0) {
      record.wait_left -= step_length_;
      // A tolerance so that 30 frames of 1/60 s end a 0.5 s wait.
      if (record.wait_left > 1e-6) continue;
    }
    StepRoutine(static_cast<uint32_t>(i));
  }
  if (routines_ended_) CompactRoutines();
}

void World::CompactRoutines() {
  // The ended records hold no step function (EndRoutine released it): dropping them runs
  // no callback.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].ended) continue;
    if (kept != i) {
      routines_[kept] = std::move(routines_[i]);
      routine_slots_[routines_[kept].handle.index] = kept;
    }
    ++kept;
  }
  routines_.resize(kept);
  routines_ended_ = false;
}

}  // namespace engine
