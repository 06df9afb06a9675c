// Native builds have no page around them.
#include "app/platform_page.h"

void ApplyPageOptions(AppOptions& /*options*/) {}
void PublishForPage(GameApp* /*app*/) {}
