/*
 * Makes the device component types known to the given registry; it creates no components.
 */
#include "device/device_components.h"

#include "device/sound.h"
#include "device/vibrator.h"
#include "engine/resources/component_registry.h"

void RegisterDeviceComponents(engine::ComponentRegistry& registry) {
  registry.Register<Vibrator>();
  registry.Register<Sound>();
}
