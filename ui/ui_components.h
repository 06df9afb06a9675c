#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of the screens folder.
void RegisterUiComponents(engine::ComponentRegistry& registry);
