#pragma once

namespace engine {

class ComponentRegistry;

// Registers every component type of the UI toolkit: Canvas, UiRect, Image, Selectable and
// Button. (TextLabel, the UI's text widget, is one of the engine's general components.)
void RegisterUiToolkitComponents(ComponentRegistry& registry);

}  // namespace engine
