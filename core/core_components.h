#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of core/ (Tween, TweenTrigger, MonoTimer).
void RegisterCoreComponents(engine::ComponentRegistry& registry);
