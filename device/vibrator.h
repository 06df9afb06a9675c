#pragma once
#include <cstdint>

#include "core/mono_singleton.h"
#include "engine/platform/device.h"

// Named vibration durations in milliseconds.
enum class Vibration : int64_t { SHORT = 100, MEDIUM = 250, LONG = 500, VERY_LONG = 1000 };

class Vibrator final : public MonoSingleton<Vibrator> {
  MS_COMPONENT(Vibrator)
  void Vibrate(int64_t milliseconds);
  void Vibrate(Vibration vibration) { Vibrate(static_cast<int64_t>(vibration)); }

 private:
  engine::JavaObject _vibrator;  // the Android vibrator service, once obtained
};
