/*
 * Makes one Register call per component type on the registry it is given, so a new component needs
 * its own line here, as EndlessCell has beside RunwayCell.
 */
#include "game/game_components.h"

#include "engine/resources/component_registry.h"
#include "game/apply_level_mat.h"
#include "game/fog_setting.h"
#include "game/game.h"
#include "game/init.h"
#include "game/level_music.h"
#include "game/runway.h"
#include "game/user.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<Game>();
  registry.Register<Runway>();
  registry.Register<RunwayCell>();
  registry.Register<EndlessCell>();
  registry.Register<User>();
  registry.Register<Init>();
  registry.Register<FogSetting>();
  registry.Register<ApplyLevelMat>();
  registry.Register<LevelMusic>();
}
