#pragma once
#include <functional>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

// Runs callbacks over time as a component on its scope object, so that destroying or
// deactivating the scope cancels the timer silently. A handle (Ref<MonoTimer>) kept after
// the timer has ended tests empty.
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

  // Ends the timer without `complate`: removes the scope object the timer created
  // itself, or only this component on a caller's scope. At once: no step runs after it.
  void Destroy();

  bool isGlobalScope = false;

 protected:
  void OnDisable() override;

 private:
  static MonoTimer* Attach(engine::Ref<engine::SceneObject> scope);
  static engine::Ref<MonoTimer> Launch(MonoTimer* timer, engine::RoutineStep (MonoTimer::*step)());
  engine::RoutineStep CountdownStep();
  engine::RoutineStep LoopStep();
  engine::RoutineStep FrameStep();
  // Runs `update` in the timer's own failure rule: a failure ends the timer after
  // `complate`. Returns false when the timer has ended.
  bool RunGuarded(const std::function<void()>& call);

  float time_ = 0.0f;
  float left_ = 0.0f;
  bool first_step_ = true;
  bool destroyed_ = false;
  Update update_;
  Action loop_update_;
  Action complate_;
};
