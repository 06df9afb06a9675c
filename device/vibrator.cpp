#include "device/vibrator.h"

#include "engine/runtime/runtime.h"

void Vibrator::Vibrate(int64_t milliseconds) {
  engine::Device& device = engine::Runtime::Of(GetWorld()).GetDevice();
  switch (device.GetPlatform()) {
    case engine::Platform::Android:
      VibrateAndroid(milliseconds);
      return;
    case engine::Platform::IPhone:
      return;
    case engine::Platform::Other:
      device.Vibration().HandheldVibrate();
      return;
  }
}

void Vibrator::VibrateAndroid(int64_t milliseconds) {
  engine::AndroidBridge* bridge = engine::Runtime::Of(GetWorld()).GetDevice().Android();
  if (bridge == nullptr) return;  // a host without a Java side: nothing to reach
  if (!_vibrator) {
    const engine::JavaObject activity =
        bridge->GetStaticObjectField(kHostActivityClass, kCurrentActivityField);
    // An empty answer leaves _vibrator empty, so the next request looks it up again.
    if (activity)
      _vibrator = bridge->CallObjectMethod(activity, kGetSystemService, kVibratorService);
  }
  if (_vibrator) bridge->CallVoidMethod(_vibrator, kVibrateMethod, milliseconds);
}
