#include "core/mono_timer.h"

#include <exception>

#include "engine/scene/world.h"

using engine::Ref;
using engine::RoutineStep;
using engine::SceneObject;
using engine::World;

MonoTimer* MonoTimer::Attach(Ref<SceneObject> scope) {
  World& world = World::Current();
  SceneObject* target = scope.Get();
  const bool global = target == nullptr;
  if (global) target = world.CreateObject("MonoTimer");
  auto* timer = target->AddComponent<MonoTimer>();
  timer->isGlobalScope = global;
  return timer;
}

Ref<MonoTimer> MonoTimer::Launch(MonoTimer* timer, Mode mode) {
  Ref<MonoTimer> handle(timer);
  timer->mode_ = mode;
  // The first step runs inside this call and may already end the timer.
  if (timer->IsLive()) timer->Run();
  return handle;
}

void MonoTimer::Run() {
  const uint32_t run = ++run_;
  left_ = time_;
  first_step_ = true;
  routine_ = {};
  // The routine captures no more than fits std::function's own buffer: starting a run
  // allocates nothing. A routine of an earlier run (cancelled or restarted from one of
  // its own callbacks) ends at its next step without touching the timer.
  const engine::RoutineHandle handle =
      StartRoutine([this, run] { return SameRun(run) ? Step() : RoutineStep::Finish(); });
  if (SameRun(run) && GetWorld().IsRoutineRunning(handle)) routine_ = handle;
}

Ref<MonoTimer> MonoTimer::Start(float time, Update update, Action complate,
                                Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->time_ = time;
  timer->update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, Mode::Countdown);
}

Ref<MonoTimer> MonoTimer::StartReusable(float time, Update update, Action complate,
                                        Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->reusable_ = true;
  timer->time_ = time;
  timer->update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, Mode::Countdown);
}

Ref<MonoTimer> MonoTimer::Loop(float time, Action update, Action complate, Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->time_ = time;
  timer->loop_update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, Mode::Loop);
}

Ref<MonoTimer> MonoTimer::FrameLoop(Action update, Action complate, Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->loop_update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, Mode::Frame);
}

bool MonoTimer::IsRunning() const {
  return !destroyed_ && IsAlive() && GetWorld().IsRoutineRunning(routine_);
}

void MonoTimer::Cancel() {
  if (!reusable_ || destroyed_ || !IsAlive()) return;
  ++run_;  // a step of the run under way that is calling out now stops when it returns
  if (routine_) StopRoutine(routine_);
  routine_ = {};
}

void MonoTimer::Restart(float time) {
  if (!reusable_ || destroyed_ || !IsLive()) return;
  Cancel();
  time_ = time;
  Run();
}

void MonoTimer::Destroy() {
  if (destroyed_ || !IsAlive()) return;
  destroyed_ = true;
  routine_ = {};
  World& world = GetWorld();
  if (isGlobalScope) {
    world.DestroyNow(&Owner());
  } else {
    world.DestroyNow(this);
  }
}

void MonoTimer::OnDisable() {
  // A timer never pauses: switched off, deactivated or destroyed, it ends.
  Destroy();
}

void MonoTimer::End() {
  if (!reusable_) {
    Destroy();
    return;
  }
  ++run_;
  routine_ = {};  // the routine finishes with this step
}

template <class F>
bool MonoTimer::RunGuarded(F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
  } catch (...) {
  }
  // The failure is swallowed, not logged; the completion still runs. A failure inside
  // `complate` is not caught here: it ends the routine and leaves the timer in place.
  const uint32_t run = run_;
  if (complate_) complate_();
  if (SameRun(run)) Destroy();
  return false;
}

RoutineStep MonoTimer::Step() {
  switch (mode_) {
    case Mode::Loop:
      return LoopStep();
    case Mode::Frame:
      return FrameStep();
    case Mode::Countdown:
      break;
  }
  return CountdownStep();
}

// The callbacks are called in place: they are set when the timer starts and never replaced,
// and the timer's memory outlives Destroy until the end of the frame, so a callback that
// destroys, cancels or restarts the timer returns safely; SameRun then says to stop.
RoutineStep MonoTimer::CountdownStep() {
  const uint32_t run = run_;
  if (!first_step_ && left_ <= 0.0f) {
    if (complate_) complate_();
    if (SameRun(run)) End();
    return RoutineStep::Finish();
  }
  first_step_ = false;
  left_ -= GetWorld().FrameTime();
  if (left_ <= 0.0f) left_ = 0.0f;
  if (update_) {
    const float p = time_ > 0.0f ? left_ / time_ : 0.0f;
    if (!RunGuarded([&] { update_(p); })) return RoutineStep::Finish();
  }
  return SameRun(run) ? RoutineStep::NextFrame() : RoutineStep::Finish();
}

RoutineStep MonoTimer::LoopStep() {
  const uint32_t run = run_;
  if (!first_step_ && left_ <= 0.0f) left_ = time_;
  first_step_ = false;
  left_ -= GetWorld().FrameTime();
  if (loop_update_ && left_ <= 0.0f) {
    if (!RunGuarded(loop_update_)) return RoutineStep::Finish();
    if (!SameRun(run)) return RoutineStep::Finish();
  }
  if (left_ <= 0.0f) left_ = 0.0f;
  return RoutineStep::NextFrame();
}

RoutineStep MonoTimer::FrameStep() {
  const uint32_t run = run_;
  if (loop_update_) {
    if (!RunGuarded(loop_update_)) return RoutineStep::Finish();
    if (!SameRun(run)) return RoutineStep::Finish();
  }
  return RoutineStep::NextFrame();
}
