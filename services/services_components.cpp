/*
 * Passes three service helper classes to the caller's registry as template arguments, building no
 * component here and keeping no state.
 */
#include "services/services_components.h"

#include "engine/resources/component_registry.h"
#include "services/analytics_helper.h"
#include "services/corvanta_helper.h"
#include "services/social_helper.h"

void RegisterServicesComponents(engine::ComponentRegistry& registry) {
  registry.Register<AnalyticsHelper>();
  registry.Register<SocialHelper>();
  registry.Register<CorvantaHelper>();
}
