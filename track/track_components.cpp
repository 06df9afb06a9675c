/*
 * Makes nine component types known to the registry passed in, one Register call per type. A new
 * track component needs its header included above and its own call in this list.
 */
#include "track/track_components.h"

#include "effects/effect.h"
#include "engine/resources/component_registry.h"
#include "track/diamonds.h"
#include "track/door.h"
#include "track/egg.h"
#include "track/end_less_trigger.h"
#include "track/gate_flash.h"
#include "track/hymen.h"
#include "track/obstacle.h"
#include "track/tentacle.h"

void RegisterTrackComponents(engine::ComponentRegistry& registry) {
  registry.Register<Door>();
  registry.Register<GateFlash>();
  registry.Register<Hymen>();
  registry.Register<Tentacle>();
  registry.Register<Obstacle>();
  registry.Register<Diamonds>();
  registry.Register<Egg>();
  registry.Register<EndLessTrigger>();
  registry.Register<Effect>();
}
