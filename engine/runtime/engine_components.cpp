/*
 * Fills a component registry with the engine's built-in types, and leaves the UI toolkit types to
 * their own function.
 */
#include "engine/runtime/engine_components.h"

#include "engine/colliders/collider.h"
#include "engine/components/animator.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/text_label.h"
#include "engine/resources/component_registry.h"
#include "engine/ui/ui_toolkit_components.h"

namespace engine {

// Call this on the global registry before building templates, because the template builder reports
// a type it cannot create there as an error.
void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<Camera>();
  registry.Register<MeshRenderer>();
  registry.Register<Animator>();
  registry.Register<TextLabel>();
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<Body>();
  RegisterUiToolkitComponents(registry);
}

}  // namespace engine
