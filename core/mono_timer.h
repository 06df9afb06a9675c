#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

// Runs callbacks over time as a component on its scope object, so that destroying or
// deactivating the scope cancels the timer silently. A handle (Ref<MonoTimer>) kept after
// the timer has ended tests empty.
//
// Callbacks are called in place, never copied per step; a callback that fits the
// std::function's small buffer (a Ref and nothing more, say) costs no allocation at all.
class MonoTimer final : public engine::Component {
  MS_COMPONENT(MonoTimer)

  using Update = std::function<void(float)>;  // receives the remaining fraction p
  using Action = std::function<void()>;

  // A countdown of `time` seconds: `update(left / time)` every frame (the first call
  // inside Start), then `complate` one frame after p reached 0.
  static engine::Ref<MonoTimer> Start(float time, Update update, Action complate,
                                      engine::Ref<engine::SceneObject> scope);
  // A repeating countdown: `update()` in the first frame in which the period is used up;
  // the excess is dropped. Runs until destroyed.
  static engine::Ref<MonoTimer> Loop(float time, Action update, Action complate,
                                     engine::Ref<engine::SceneObject> scope);
  // `update()` every frame, the first inside FrameLoop.
  static engine::Ref<MonoTimer> FrameLoop(Action update, Action complate,
                                          engine::Ref<engine::SceneObject> scope);

  // A countdown that its owner runs again and again on one component, for motions that
  // restart often: it steps exactly as Start's, but when it completes (or is cancelled)
  // the component stays on its scope, idle, and its handle keeps resolving; Restart runs
  // it again with the same callbacks (which read what changes from their receiver).
  // Deactivating or destroying the scope still ends it for good, and a failure inside
  // `update` ends it as any timer's.
  static engine::Ref<MonoTimer> StartReusable(float time, Update update, Action complate,
                                              engine::Ref<engine::SceneObject> scope);
  // A reusable countdown only: ends the run under way without `complate` and starts a new
  // one of `time` seconds, its first step inside this call, as Start does.
  void Restart(float time);
  // A reusable countdown only: ends the run under way without `complate`; the timer stays.
  void Cancel();
  // Whether a run is under way (an idle reusable countdown is not running).
  bool IsRunning() const;

  // Ends the timer without `complate`: removes the scope object the timer created
  // itself, or only this component on a caller's scope. At once: no step runs after it.
  void Destroy();

  bool isGlobalScope = false;

  // A timer's memory comes from the storage of timers that have ended (kept per thread, up
  // to a bound) before the heap: once timers have come and gone, starting one takes no new
  // block for itself. A handle to an ended timer still tests empty when a new timer lives
  // in its storage: handles name timers by the world's table, not by address.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

 protected:
  void OnDisable() override;

 private:
  enum class Mode : uint8_t { Countdown, Loop, Frame };

  static MonoTimer* Attach(engine::Ref<engine::SceneObject> scope);
  static engine::Ref<MonoTimer> Launch(MonoTimer* timer, Mode mode);
  void Run();
  engine::RoutineStep Step();
  engine::RoutineStep CountdownStep();
  engine::RoutineStep LoopStep();
  engine::RoutineStep FrameStep();
  // The countdown is over: a reusable timer goes idle, any other one is destroyed.
  void End();
  // Runs `call` in the timer's own failure rule: a failure ends the timer after
  // `complate`. Returns false when the timer has ended.
  template <class F>
  bool RunGuarded(F&& call);
  // Whether the run that called out is still the one under way (a callback may have
  // destroyed, cancelled or restarted the timer).
  bool SameRun(uint32_t run) const { return !_destroyed && run == _run; }

  Mode _mode = Mode::Countdown;
  float _time = 0.0f;
  float _left = 0.0f;
  bool _firstStep = true;
  bool _destroyed = false;
  bool _reusable = false;
  uint32_t _run = 0;  // counts the runs: each Start or Restart begins a new one
  engine::RoutineHandle _routine;
  Update _update;
  Action _loopUpdate;
  Action _complate;
};
