/*
 * Adds the tween, its trigger and the timer to whichever registry the caller passes in.
 */
#include "core/core_components.h"

#include "core/mono_timer.h"
#include "core/tween.h"
#include "engine/resources/component_registry.h"

void RegisterCoreComponents(engine::ComponentRegistry& registry) {
  registry.Register<Tween>();
  registry.Register<TweenTrigger>();
  registry.Register<MonoTimer>();
}
