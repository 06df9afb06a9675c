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

Ref<MonoTimer> MonoTimer::Launch(MonoTimer* timer, RoutineStep (MonoTimer::*step)()) {
  Ref<MonoTimer> handle(timer);
  // The first step runs inside this call and may already end the timer.
  if (timer->IsLive()) timer->StartRoutine([timer, step] { return (timer->*step)(); });
  return handle;
}

Ref<MonoTimer> MonoTimer::Start(float time, Update update, Action complate,
                                Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->time_ = time;
  timer->left_ = time;
  timer->update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, &MonoTimer::CountdownStep);
}

Ref<MonoTimer> MonoTimer::Loop(float time, Action update, Action complate,
                               Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->time_ = time;
  timer->left_ = time;
  timer->loop_update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, &MonoTimer::LoopStep);
}

Ref<MonoTimer> MonoTimer::FrameLoop(Action update, Action complate, Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->loop_update_ = std::move(update);
  timer->complate_ = std::move(complate);
  return Launch(timer, &MonoTimer::FrameStep);
}

void MonoTimer::Destroy() {
  if (destroyed_ || !IsAlive()) return;
  destroyed_ = true;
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

bool MonoTimer::RunGuarded(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
  } catch (...) {
  }
  // The failure is swallowed, not logged; the completion still runs. A failure inside
  // `complate` is not caught here: it ends the routine and leaves the timer in place.
  if (complate_) {
    Action complate = complate_;
    complate();
  }
  Destroy();
  return false;
}

RoutineStep MonoTimer::CountdownStep() {
  // The timer's memory outlives Destroy until the end of the frame, so touching members
  // after a callback that destroyed the timer is safe; `destroyed_` says to stop.
  if (!first_step_ && left_ <= 0.0f) {
    if (complate_) {
      Action complate = complate_;
      complate();
    }
    Destroy();
    return RoutineStep::Finish();
  }
  first_step_ = false;
  left_ -= GetWorld().FrameTime();
  if (left_ <= 0.0f) left_ = 0.0f;
  if (update_) {
    const float p = time_ > 0.0f ? left_ / time_ : 0.0f;
    Update update = update_;
    if (!RunGuarded([&] { update(p); })) return RoutineStep::Finish();
  }
  return destroyed_ ? RoutineStep::Finish() : RoutineStep::NextFrame();
}

RoutineStep MonoTimer::LoopStep() {
  if (!first_step_ && left_ <= 0.0f) left_ = time_;
  first_step_ = false;
  left_ -= GetWorld().FrameTime();
  if (loop_update_ && left_ <= 0.0f) {
    Action update = loop_update_;
    if (!RunGuarded(update)) return RoutineStep::Finish();
    if (destroyed_) return RoutineStep::Finish();
  }
  if (left_ <= 0.0f) left_ = 0.0f;
  return RoutineStep::NextFrame();
}

RoutineStep MonoTimer::FrameStep() {
  if (loop_update_) {
    Action update = loop_update_;
    if (!RunGuarded(update)) return RoutineStep::Finish();
    if (destroyed_) return RoutineStep::Finish();
  }
  return RoutineStep::NextFrame();
}
