/*
 * Switches components on and off and forwards their routine calls to the owning world.
 */
#include "engine/scene/component.h"

#include "engine/scene/world.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsAlive()) GetWorld().RefreshLive(this);
}

RoutineHandle Component::StartRoutine(RoutineFn step) {
  return GetWorld().StartRoutine(this, std::move(step));
}

void Component::StopRoutine(RoutineHandle handle) {
  GetWorld().StopRoutine(handle);
}

// The loop ends only because stopping a routine has to remove its handle from routines_.
void Component::StopAllRoutines() {
  while (!routines_.empty()) GetWorld().StopRoutine(routines_.back());
}

}  // namespace engine
