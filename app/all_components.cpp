/*
 * Hands the one process-wide component registry to each module's registration function in turn,
 * the engine's own first. RunCheck and GameApp::Boot both call this before they load a template,
 * because templates name their components by registered type.
 */
#include "app/all_components.h"

#include "core/core_components.h"
#include "device/device_components.h"
#include "engine/resources/component_registry.h"
#include "engine/runtime/engine_components.h"
#include "game/game_components.h"
#include "services/services_components.h"
#include "swarm/swarm_components.h"
#include "track/track_components.h"
#include "ui/ui_components.h"

void RegisterAllComponents() {
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
  engine::RegisterEngineComponents(registry);
  RegisterCoreComponents(registry);
  RegisterGameComponents(registry);
  RegisterSwarmComponents(registry);
  RegisterTrackComponents(registry);
  RegisterUiComponents(registry);
  RegisterDeviceComponents(registry);
  RegisterServicesComponents(registry);
}
