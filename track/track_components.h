#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of track/ (Door, Hymen, Tentacle, Obstacle, Diamonds,
// Egg, EndLessTrigger, Effect).
void RegisterTrackComponents(engine::ComponentRegistry& registry);
