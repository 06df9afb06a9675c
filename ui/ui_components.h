#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of the screens folder, and the screens that the game
// flow asks for (SetGameScreens).
void RegisterUiComponents(engine::ComponentRegistry& registry);
