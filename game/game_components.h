#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of game/.
void RegisterGameComponents(engine::ComponentRegistry& registry);
