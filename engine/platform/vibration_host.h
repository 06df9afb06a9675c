#pragma once
// The platform's one-shot handheld vibration, which takes no duration.

namespace engine {

class VibrationHost {
 public:
  virtual ~VibrationHost() = default;
  virtual void HandheldVibrate() = 0;
};

// Desktop and headless: there is nothing to feel.
class NullVibrationHost final : public VibrationHost {
 public:
  void HandheldVibrate() override {}
};

// For tests: counts the calls.
class RecordingVibrationHost final : public VibrationHost {
 public:
  void HandheldVibrate() override { ++calls_; }
  int Calls() const { return calls_; }

 private:
  int calls_ = 0;
};

}  // namespace engine
