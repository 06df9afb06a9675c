/*
 * Makes the UI toolkit's component types known to a registry, one call per type, so a further
 * toolkit type needs its own call here.
 */
#include "engine/ui/ui_toolkit_components.h"

#include "engine/resources/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void RegisterUiToolkitComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>();
  registry.Register<UiRect>();
  registry.Register<Image>();
  registry.Register<Selectable>();
  registry.Register<Button>();
}

}  // namespace engine
