#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers every component type of swarm/ (ShoalSperm, Sperm, CameraCtrl).
void RegisterSwarmComponents(engine::ComponentRegistry& registry);
