#pragma once
// How many framebuffer pixels a host draws per screen point, adapted to hold the display's
// rate: it starts at the device's ratio capped at `max_ratio` (a phone at ratio 3 draws at 2;
// the eye cannot tell them apart at arm's length, and it is 2.25x fewer pixels), and steps
// down while frames come late, back up after a long run of frames on time, never below
// `min_ratio`. A step up that was soon followed by a step down is not tried again, so the
// ratio settles instead of swinging.

#include <array>
#include <cstddef>

namespace engine {

class DrawingScale {
 public:
  struct Limits {
    float max_ratio = 2.0f;
    float min_ratio = 1.0f;
    float target_frame_seconds = 1.0f / 60.0f;
  };

  DrawingScale() : DrawingScale(Limits{}) {}
  explicit DrawingScale(Limits limits) : limits_(limits) {}

  // The device's own ratio (framebuffer pixels per CSS pixel); sets the starting ratio.
  void SetDeviceRatio(float device_ratio);
  // One frame's interval (from the previous frame's start to this one's). True when the
  // ratio changed, so the host resizes its drawing buffer.
  bool AddFrame(float interval_seconds);
  float Ratio() const { return ratio_; }

  // Frames per decision: enough to see past one slow frame.
  static constexpr size_t kWindow = 30;

 private:
  float Median() const;

  Limits limits_;
  float device_ratio_ = 0.0f;  // none yet
  float ratio_ = 1.0f;
  float ceiling_ = 1.0f;  // the highest ratio still worth trying
  std::array<float, kWindow> window_{};
  size_t filled_ = 0;
  int good_windows_ = 0;          // consecutive windows on time
  int windows_since_raise_ = -1;  // -1: no raise under watch
};

}  // namespace engine
