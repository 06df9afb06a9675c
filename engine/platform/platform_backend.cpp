/*
 * Passes what the two platform factories return straight to the device.
 */
#include "engine/platform/platform_backend.h"

namespace engine {

void UsePlatformServices(Device& device) {
  device.SetNetworkProbe(PlatformNetworkProbe());
  device.SetVibrationHost(PlatformVibrationHost());
}

}  // namespace engine
