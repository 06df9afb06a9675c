#include "core/mono_timer.h"

#include <array>
#include <exception>
#include <new>

#include "engine/scene/world.h"

using engine::Ref;
using engine::RoutineStep;
using engine::SceneObject;
using engine::World;

namespace {

// The blocks of ended timers, for the next ones. Per thread: a world runs on one thread; a
// block freed on another joins that thread's store, which serves as well. A sanitizer build
// frees every block, so that a use after the end is still caught.
class TimerStore {
 public:
  TimerStore() = default;
  TimerStore(const TimerStore&) = delete;
  TimerStore& operator=(const TimerStore&) = delete;
  ~TimerStore() {
    for (size_t i = 0; i < count_; ++i) ::operator delete(blocks_[i]);
  }
  void* Take() { return count_ > 0 ? blocks_[--count_] : nullptr; }
  // False when the store is full: the caller frees the block.
  bool Keep(void* block) {
    if (count_ == blocks_.size()) return false;
    blocks_[count_++] = block;
    return true;
  }

 private:
  // More timers than this at once are rare (a swarm's motions are no timers).
  std::array<void*, 64> blocks_{};
  size_t count_ = 0;
};

// GCC names the address sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseStorage = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseStorage = false;
#else
constexpr bool kReuseStorage = true;
#endif
#else
constexpr bool kReuseStorage = true;
#endif

thread_local TimerStore t_store;

}  // namespace

void* MonoTimer::operator new(size_t size) {
  // MonoTimer is final: every block has its size.
  if (kReuseStorage && size == sizeof(MonoTimer)) {
    if (void* block = t_store.Take()) return block;
  }
  return ::operator new(size);
}

void MonoTimer::operator delete(void* block, size_t size) {
  if (block == nullptr) return;
  if (kReuseStorage && size == sizeof(MonoTimer) && t_store.Keep(block)) return;
  ::operator delete(block);
}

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
  timer->_mode = mode;
  // The first step runs inside this call and may already end the timer.
  if (timer->IsLive()) timer->Run();
  return handle;
}

void MonoTimer::Run() {
  const uint32_t run = ++_run;
  _left = _time;
  _firstStep = true;
  _routine = {};
  // The routine captures no more than fits std::function's own buffer: starting a run
  // allocates nothing. A routine of an earlier run (cancelled or restarted from one of
  // its own callbacks) ends at its next step without touching the timer.
  const engine::RoutineHandle handle =
      StartRoutine([this, run] { return SameRun(run) ? Step() : RoutineStep::Finish(); });
  if (SameRun(run) && GetWorld().IsRoutineRunning(handle)) _routine = handle;
}

Ref<MonoTimer> MonoTimer::Start(float time, Update update, Action complate,
                                Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->_time = time;
  timer->_update = std::move(update);
  timer->_complate = std::move(complate);
  return Launch(timer, Mode::Countdown);
}

Ref<MonoTimer> MonoTimer::StartReusable(float time, Update update, Action complate,
                                        Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->_reusable = true;
  timer->_time = time;
  timer->_update = std::move(update);
  timer->_complate = std::move(complate);
  return Launch(timer, Mode::Countdown);
}

Ref<MonoTimer> MonoTimer::Loop(float time, Action update, Action complate, Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->_time = time;
  timer->_loopUpdate = std::move(update);
  timer->_complate = std::move(complate);
  return Launch(timer, Mode::Loop);
}

Ref<MonoTimer> MonoTimer::FrameLoop(Action update, Action complate, Ref<SceneObject> scope) {
  MonoTimer* timer = Attach(scope);
  timer->_loopUpdate = std::move(update);
  timer->_complate = std::move(complate);
  return Launch(timer, Mode::Frame);
}

bool MonoTimer::IsRunning() const {
  return !_destroyed && IsAlive() && GetWorld().IsRoutineRunning(_routine);
}

void MonoTimer::Cancel() {
  if (!_reusable || _destroyed || !IsAlive()) return;
  ++_run;  // a step of the run under way that is calling out now stops when it returns
  if (_routine) StopRoutine(_routine);
  _routine = {};
}

void MonoTimer::Restart(float time) {
  if (!_reusable || _destroyed || !IsLive()) return;
  Cancel();
  _time = time;
  Run();
}

void MonoTimer::Destroy() {
  if (_destroyed || !IsAlive()) return;
  _destroyed = true;
  _routine = {};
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
  if (!_reusable) {
    Destroy();
    return;
  }
  ++_run;
  _routine = {};  // the routine finishes with this step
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
  const uint32_t run = _run;
  if (_complate) _complate();
  if (SameRun(run)) Destroy();
  return false;
}

RoutineStep MonoTimer::Step() {
  switch (_mode) {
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
  const uint32_t run = _run;
  if (!_firstStep && _left <= 0.0f) {
    if (_complate) _complate();
    if (SameRun(run)) End();
    return RoutineStep::Finish();
  }
  _firstStep = false;
  _left -= GetWorld().FrameTime();
  if (_left <= 0.0f) _left = 0.0f;
  if (_update) {
    const float p = _time > 0.0f ? _left / _time : 0.0f;
    if (!RunGuarded([&] { _update(p); })) return RoutineStep::Finish();
  }
  return SameRun(run) ? RoutineStep::NextFrame() : RoutineStep::Finish();
}

RoutineStep MonoTimer::LoopStep() {
  const uint32_t run = _run;
  if (!_firstStep && _left <= 0.0f) _left = _time;
  _firstStep = false;
  _left -= GetWorld().FrameTime();
  if (_loopUpdate && _left <= 0.0f) {
    if (!RunGuarded(_loopUpdate)) return RoutineStep::Finish();
    if (!SameRun(run)) return RoutineStep::Finish();
  }
  if (_left <= 0.0f) _left = 0.0f;
  return RoutineStep::NextFrame();
}

RoutineStep MonoTimer::FrameStep() {
  const uint32_t run = _run;
  if (_loopUpdate) {
    if (!RunGuarded(_loopUpdate)) return RoutineStep::Finish();
    if (!SameRun(run)) return RoutineStep::Finish();
  }
  return RoutineStep::NextFrame();
}
