/*
 * Picks the network answer and keeps vibration_host_ non-null, from the constructor through
 * SetVibrationHost, so Vibration() can dereference it unchecked.
 */
#include "engine/platform/device.h"

namespace engine {

Device::Device() : vibration_host_(std::make_shared<NullVibrationHost>()) {}

bool Device::NetworkReachable() const {
  if (network_override_.has_value()) return *network_override_;
  return network_probe_ ? network_probe_() : false;
}

void Device::SetVibrationHost(std::shared_ptr<VibrationHost> host) {
  vibration_host_ = host ? std::move(host) : std::make_shared<NullVibrationHost>();
}

}  // namespace engine
