/*
 * Keeps one flag in the current world's state, so each new world starts with ghosts shown.
 */
#include "game/ghost_setting.h"

#include "engine/scene/world.h"

namespace {
struct GhostSetting {
  bool shown = true;
};
}  // namespace

bool GhostsShown() {
  return engine::World::Current().State<GhostSetting>().shown;
}

void SetGhostsShown(bool shown) {
  engine::World::Current().State<GhostSetting>().shown = shown;
}
