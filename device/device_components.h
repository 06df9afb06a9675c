#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of device/ (Vibrator, Sound).
void RegisterDeviceComponents(engine::ComponentRegistry& registry);
