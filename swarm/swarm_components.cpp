/*
 * Adds the swarm's component types to the registry the caller passes in, one Register call per
 * type.
 */
#include "swarm/swarm_components.h"

#include "engine/resources/component_registry.h"
#include "swarm/camera_ctrl.h"
#include "swarm/count_pop.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"

void RegisterSwarmComponents(engine::ComponentRegistry& registry) {
  registry.Register<ShoalSperm>();
  registry.Register<Sperm>();
  registry.Register<CameraCtrl>();
  registry.Register<CountPop>();
}
