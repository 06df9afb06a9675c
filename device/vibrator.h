#pragma once
#include <cstdint>
#include <string_view>

#include "core/mono_singleton.h"
#include "engine/platform/device.h"

// Named vibration durations in milliseconds.
enum class Vibration : int64_t { SHORT = 100, MEDIUM = 250, LONG = 500, VERY_LONG = 1000 };

// Makes the phone vibrate. Android: the vibrator system service reached through the host
// activity (looked up on first use and kept); iPhone: nothing; elsewhere the platform's
// one-shot handheld vibration, which takes no duration.
class Vibrator final : public MonoSingleton<Vibrator> {
  MS_COMPONENT(Vibrator)

  // The Android host activity class and what is asked of it.
  static constexpr std::string_view kHostActivityClass = "app.morrowseed.HostActivity";
  static constexpr std::string_view kCurrentActivityField = "currentActivity";
  static constexpr std::string_view kGetSystemService = "getSystemService";
  static constexpr std::string_view kVibratorService = "vibrator";
  static constexpr std::string_view kVibrateMethod = "vibrate";

  void Vibrate(int64_t milliseconds);
  void Vibrate(Vibration vibration) { Vibrate(static_cast<int64_t>(vibration)); }

 private:
  void VibrateAndroid(int64_t milliseconds);

  engine::JavaObject _vibrator;  // the Android vibrator service, once obtained
};
