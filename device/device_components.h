#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of device/ (Vibrator).
void RegisterDeviceComponents(engine::ComponentRegistry& registry);
