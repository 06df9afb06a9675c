#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"

namespace engine {

// The fixed order in which the world's systems run at the start of a step (and after its
// destruction): the physics entries first, then the pointer routing, so that a press is
// seen by the every-frame work of its step after the track has reacted to the step's
// movement; any other system after those, in the order of its first use.
enum class SystemOrder : int {
  Physics = 0,
  PointerRouting = 1,
  Other = 2,
};

// A part of the engine that runs at a fixed point of every step.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // Where the system runs among the others (see SystemOrder).
  virtual SystemOrder Order() const { return SystemOrder::Other; }
  // Runs at the very start of each step, before any component's step; `dt` is the step
  // length.
  virtual void BeforeFrame(float /*dt*/) {}
  // Runs after the step's end-of-frame destruction.
  virtual void AfterFrame() {}
};

// The running world: every scene object and component, the frame loop and all
// process-wide state (single instances, the event bus, the level table…), so that a
// test can start from a fresh world. The newest world is the current one.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();
  uint32_t Serial() const { return serial_; }

  // One display frame of `display_dt` seconds. The world adds it to what is left over
  // from earlier display frames and runs as many whole steps of StepLength() as that
  // holds, each a full frame: the timed input that falls in it; systems (physics entries,
  // pointer routing); before-first-frame of new components; every-frame work; one step of
  // every running routine; after-update work; end-of-frame destruction. At most
  // kMaxFrameTime of steps run per display frame; time beyond that is dropped. A frame
  // time that is not a finite number >= 0 counts as 0 (logged once per world).
  void Tick(float display_dt);
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;
  static constexpr float kDefaultStepLength = 1.0f / 60.0f;

  // The game's frame time: the length of one step, the same at every display rate.
  float FrameTime() const { return step_length_; }
  float StepLength() const { return step_length_; }
  // A length that is not a finite number > 0 is refused with a log line. Applies from the
  // next step; what is left over from earlier display frames is kept.
  void SetStepLength(float seconds);
  // How far the display is between the last step and the next one: the time left over
  // after the last step, as a fraction of a step, in [0, 1). The renderer draws the state
  // of the last two steps blended by it.
  float StepAlpha() const;

  // Game time: the sum of the steps run so far.
  double Time() const { return time_; }
  // Game time that the display has reached: Time() plus what is left over for the next
  // step. Timed input from a host is placed on this clock.
  double DisplayTime() const { return time_ + accumulator_; }
  // Steps run so far (each a frame of the frame order).
  uint64_t FrameCount() const { return frame_count_; }
  // Steps run by the last Tick.
  int StepsLastTick() const { return steps_last_tick_; }

  // Timed input: `apply` runs at the start of the first step that begins at or after
  // `time` (game time, seconds), before the step's systems; events of equal time run in
  // the order they were queued. An event whose time has passed runs at the next step.
  void QueueInput(double time, std::function<void(World&)> apply);
  size_t QueuedInputCount() const { return input_queue_.size(); }
  // A player of the game's own (the autoplay bot, a test's scripted finger) that acts at
  // the start of every step, before the step's timed input, so that it plays the same
  // game at every display frame time. Empty: none.
  void SetStepInputSource(std::function<void(World&)> source) { step_input_ = std::move(source); }

  // Objects.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Deferred: the object (or component) stays, is found and keeps its components until
  // the end of the frame.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // At once for every look-up; the memory lives until the end of the frame.
  void DestroyNow(SceneObject* object);
  void DestroyNow(Component* component);
  // Destroys every root object that is not kept across scenes.
  void ClearScene();

  const std::vector<SceneObject*>& Roots() const { return roots_; }
  // Depth-first search of the whole scene for an object of that name.
  SceneObject* FindObjectByName(std::string_view name, bool include_inactive = false) const;
  template <class T>
  T* FindComponentOfType(bool include_inactive = false) const;

  Object* Resolve(Handle handle) const;

  // Routines (see Component::StartRoutine).
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Process-wide state, one value per type, created on first use and destroyed with
  // the world.
  template <class T>
  T& State();
  template <class T>
  T* FindState();

  // Systems run at fixed points of the frame; created on first use.
  template <class T>
  T& System();

  // A failure inside a lifecycle step is logged with the component's type and object.
  void ReportFailure(const Component* component, std::string_view moment, std::string_view what);

  size_t LiveObjectCount() const { return live_objects_; }
  size_t LiveComponentCount() const { return live_components_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend Object* ResolveHandle(uint32_t, Handle);

  struct Slot {
    Object* object = nullptr;
    std::unique_ptr<Object> owned;
    uint32_t generation = 1;
  };
  struct RoutineSlot {
    RoutineFn step;
    Component* owner = nullptr;
    double wait_left = 0.0;
    uint32_t generation = 1;
    uint64_t start_frame = 0;
    bool running = false;
  };

  struct TimedInput {
    double time = 0.0;
    uint64_t sequence = 0;
    std::function<void(World&)> apply;
  };

  // One frame of the frame order, of StepLength().
  void RunStep();
  void ApplyDueInput();
  void Register(std::unique_ptr<Object> object);
  void Unregister(Object* object);
  void AttachComponent(SceneObject* owner, Component* component);
  void CreateComponent(Component* component);
  void RefreshLive(Component* component);
  void SetActiveRecursive(SceneObject* object);
  void RunStarts();
  void RunUpdates(bool late);
  void RunRoutines();
  void FlushDestroyQueue();
  void Compact();
  void DestroyTree(SceneObject* object);
  void RemoveFromParent(SceneObject* object);
  RoutineHandle StartRoutine(Component* owner, RoutineFn step);
  void StopRoutine(RoutineHandle handle);
  // Runs one step; returns false when the routine has ended.
  bool StepRoutine(uint32_t index);
  void EndRoutine(uint32_t index);
  template <class F>
  void Guarded(Component* component, std::string_view moment, F&& call);

  uint32_t serial_ = 0;
  World* previous_current_ = nullptr;
  float step_length_ = kDefaultStepLength;
  double time_ = 0.0;
  double accumulator_ = 0.0;  // display time not yet stepped, in [0, step)
  uint64_t frame_count_ = 0;
  int steps_last_tick_ = 0;
  bool in_tick_ = false;
  bool bad_frame_time_logged_ = false;
  std::vector<TimedInput> input_queue_;  // sorted by (time, sequence)
  std::function<void(World&)> step_input_;
  uint64_t input_sequence_ = 0;

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;   // creation order; dead entries compacted
  std::vector<Component*> start_queue_;  // waiting for their before-first-frame step
  std::vector<Handle> destroy_queue_;
  std::vector<RoutineSlot> routines_;
  std::vector<uint32_t> free_routines_;
  bool needs_compact_ = false;
  size_t live_objects_ = 0;
  size_t live_components_ = 0;

  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  std::vector<std::type_index> state_order_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> system_index_;
};

template <class T>
T& World::State() {
  auto it = state_.find(std::type_index(typeid(T)));
  if (it != state_.end()) return *static_cast<T*>(it->second.get());
  auto value = std::make_shared<T>();
  T& ref = *value;
  state_.emplace(std::type_index(typeid(T)), std::move(value));
  state_order_.push_back(std::type_index(typeid(T)));
  return ref;
}

template <class T>
T* World::FindState() {
  auto it = state_.find(std::type_index(typeid(T)));
  return it == state_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
T& World::System() {
  auto it = system_index_.find(std::type_index(typeid(T)));
  if (it != system_index_.end()) return *static_cast<T*>(it->second);
  auto system = std::make_unique<T>(*this);
  T& ref = *system;
  system_index_.emplace(std::type_index(typeid(T)), system.get());
  // Kept sorted by SystemOrder; systems of one order keep the order of first use. A system
  // created during a step joins from the next one (the step iterates by index).
  const SystemOrder order = system->Order();
  auto at = std::find_if(systems_.begin(), systems_.end(),
                         [&](const std::unique_ptr<WorldSystem>& s) { return s->Order() > order; });
  systems_.insert(at, std::move(system));
  return ref;
}

template <class T>
T* World::FindComponentOfType(bool include_inactive) const {
  for (SceneObject* root : roots_) {
    if (T* found = root->GetComponentInChildren<T>(include_inactive)) return found;
  }
  return nullptr;
}

}  // namespace engine
