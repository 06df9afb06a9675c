#pragma once

namespace engine {

class ComponentRegistry;

// Registers every component type of the engine layer (idempotent).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
