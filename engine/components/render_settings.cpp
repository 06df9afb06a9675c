/*
 * Fetches the one RenderSettings held in a world's state.
 */
#include "engine/components/render_settings.h"

#include "engine/scene/world.h"

namespace engine {

RenderSettings& RenderSettings::Of(World& world) {
  return world.State<RenderSettings>();
}

}  // namespace engine
