#include "ui/no_net_warning_ui.h"

#include "engine/ui/canvas.h"

void NoNetWarningUI::OnStart() {
  ScreenComponent::OnStart();
  // Its own canvas draws at its own authored order, not the one of the canvas above.
  if (engine::Canvas* canvas = GetComponent<engine::Canvas>()) canvas->overrideSorting = true;
}
