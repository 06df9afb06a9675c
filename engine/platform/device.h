#pragma once
// Facts about the device the game runs on, and its platform services. One per world; the
// host fills it in at start, tests set what they need.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/platform/android_bridge.h"
#include "engine/platform/vibration_host.h"

namespace engine {

// Desktop and web are Other.
enum class Platform { Android, IPhone, Other };

// Answers "is the network reachable right now?"; may be called once a second.
using NetworkProbe = std::function<bool()>;

class Device {
 public:
  Device();

  Platform GetPlatform() const { return platform_; }
  void SetPlatform(Platform platform) { platform_ = platform; }

  // True when the game runs rather than being edited; always true in our hosts.
  bool IsPlaying() const { return playing_; }
  void SetPlaying(bool playing) { playing_ = playing; }

  // The override when set, else the probe's answer; false with neither (a headless run
  // is offline unless it says otherwise).
  bool NetworkReachable() const;
  void SetNetworkOverride(std::optional<bool> reachable) { network_override_ = reachable; }
  void SetNetworkProbe(NetworkProbe probe) { network_probe_ = std::move(probe); }

  // Never null: a null host (which does nothing) when none is set.
  VibrationHost& Vibration() const { return *vibration_host_; }
  void SetVibrationHost(std::shared_ptr<VibrationHost> host);

  // Null unless the host runs on Android (or a test installs a fake). Do not keep the
  // pointer: ask again when needed.
  AndroidBridge* Android() const { return android_bridge_.get(); }
  void SetAndroidBridge(std::shared_ptr<AndroidBridge> bridge) {
    android_bridge_ = std::move(bridge);
  }

 private:
  Platform platform_ = Platform::Other;
  bool playing_ = true;
  std::optional<bool> network_override_;
  NetworkProbe network_probe_;
  std::shared_ptr<VibrationHost> vibration_host_;
  std::shared_ptr<AndroidBridge> android_bridge_;
};

}  // namespace engine
