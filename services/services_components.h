#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of services/.
void RegisterServicesComponents(engine::ComponentRegistry& registry);
