#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// What a frame routine asks for after one step.
struct RoutineStep {
  enum class Kind { NextFrame, WaitSeconds, Finished };
  Kind kind = Kind::NextFrame;
  float seconds = 0.0f;

  static RoutineStep NextFrame() { return {Kind::NextFrame, 0.0f}; }
  // The next step runs in the first frame in which the frame times since this step add
  // up to `seconds` or more.
  static RoutineStep Wait(float seconds) { return {Kind::WaitSeconds, seconds}; }
  static RoutineStep Finish() { return {Kind::Finished, 0.0f}; }
};

// A frame routine is a plain object with a step function (no coroutines: the web
// toolchain lacks them). The step reads the frame time from the world.
using RoutineFn = std::function<RoutineStep()>;

// Names one started routine; tests empty once the routine has ended.
struct RoutineHandle {
  uint32_t index = 0;  // 0 is null
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

}  // namespace engine
