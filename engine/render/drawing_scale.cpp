#include "engine/render/drawing_scale.h"

#include <algorithm>

namespace engine {
namespace {

// A window whose median frame is this much over the target is late: 60 Hz frames that
// land at 50 Hz or worse.
constexpr float kLate = 1.2f;
// On time: no more than this much over the target (timer jitter).
constexpr float kOnTime = 1.06f;
constexpr float kStepDown = 0.8f;
constexpr float kStepUp = 1.1f;
// Windows on time before a step up (about 4 s at 60 Hz).
constexpr int kWindowsBeforeRaise = 8;
// A step down this few windows after a raise blames the raise.
constexpr int kRaiseWatchWindows = 4;

}  // namespace

void DrawingScale::SetDeviceRatio(float device_ratio) {
  if (!(device_ratio > 0.0f)) device_ratio = 1.0f;
  if (device_ratio == device_ratio_) return;
  // A new device ratio (the page moved to another screen, or the first call): start over.
  device_ratio_ = device_ratio;
  ceiling_ = std::min(device_ratio, limits_.max_ratio);
  ratio_ = ceiling_;
  filled_ = 0;
  good_windows_ = 0;
  windows_since_raise_ = -1;
}

float DrawingScale::Median() const {
  std::array<float, kWindow> sorted = window_;
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  return sorted[kWindow / 2];
}

bool DrawingScale::AddFrame(float interval_seconds) {
  if (!(interval_seconds > 0.0f)) return false;
  window_[filled_++] = interval_seconds;
  if (filled_ < kWindow) return false;
  filled_ = 0;
  const float median = Median();
  const float floor = std::min(limits_.min_ratio, ceiling_);
  if (windows_since_raise_ >= 0) ++windows_since_raise_;
  if (median > limits_.target_frame_seconds * kLate) {
    good_windows_ = 0;
    if (ratio_ <= floor) return false;
    if (windows_since_raise_ >= 0 && windows_since_raise_ <= kRaiseWatchWindows) {
      ceiling_ = std::max(floor, ratio_ / kStepUp);  // the raise did it: stay below
    }
    windows_since_raise_ = -1;
    ratio_ = std::max(floor, ratio_ * kStepDown);
    return true;
  }
  if (median > limits_.target_frame_seconds * kOnTime) {
    good_windows_ = 0;
    return false;
  }
  if (windows_since_raise_ > kRaiseWatchWindows) windows_since_raise_ = -1;
  if (++good_windows_ < kWindowsBeforeRaise || ratio_ >= ceiling_) return false;
  good_windows_ = 0;
  ratio_ = std::min(ceiling_, ratio_ * kStepUp);
  windows_since_raise_ = 0;
  return true;
}

}  // namespace engine
