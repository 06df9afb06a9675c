#pragma once
#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/containers/handle_pool.h"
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
  // kMaxFrameTime of steps run per display frame (one whole step where a step is longer);
  // time beyond that is dropped. A frame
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
  void SetStepInputSource(std::function<void(World&)> source);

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

  Object* Resolve(Handle handle) const;
  // How a message names what a handle of this world names: `"Player"` for a scene object,
  // `Collider on "Player"` for a component, also after it was destroyed (until its slot's
  // next object dies), else "an object destroyed earlier".
  std::string Describe(Handle handle) const;

  // The components of one list (see ComponentListId) in scene order: depth-first over the
  // hierarchy (roots in order, each object before its children, children in order), an
  // object's components in the order they were added; the order that a walk of the scene
  // would meet them in. Kept up to date as components join and leave; sorted again only
  // after a change of membership or of the hierarchy.
  // While a view lives (a range-for over it), the list is held: a component joining or
  // leaving it (added, destroyed, switched on or off, its object activated or deactivated)
  // or a re-sort would pull the items from under the loop, and fails loudly instead,
  // naming the component (a debug build stops, a release build throws std::logic_error).
  // A span taken from the view is not held: use it only where nothing can change the scene.
  class ListView {
   public:
    ListView(World& world, ComponentListId id);
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;
    Component* const* begin() const { return items_.data(); }
    Component* const* end() const { return items_.data() + items_.size(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Component* operator[](size_t i) const { return items_[i]; }
    operator std::span<Component* const>() const { return items_; }  // NOLINT: unheld copy

   private:
    World& world_;
    ComponentListId id_;
    std::span<Component* const> items_;
  };
  ListView ListInSceneOrder(ComponentListId id) { return ListView(*this, id); }
  // Changes whenever an object is created, destroyed or re-parented, or a component is
  // attached or destroyed: whatever is derived from the scene's shape (not from its
  // activation or transforms) stays valid while it holds.
  uint64_t StructureVersion() const { return structure_version_; }
  // How many handle slots the world's table holds without allocating (every handle's slot
  // is below it); it grows only when the world's own table does.
  uint32_t SlotCapacity() const { return slots_.Capacity(); }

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

  // Makes this world's object table the one references resolve in (when it is current).
  void PublishSlots();
  // One started routine, in routines_ (ended ones stay, empty, until the pass compacts them).
  struct RoutineRecord {
    RoutineFn step;  // empty while its own step runs (held on the stack) and once ended
    Component* owner = nullptr;
    double wait_left = 0.0;
    uint64_t start_frame = 0;
    RoutineHandle handle;
    bool ended = false;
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
  // Appends `items` to `stack` and returns where they start (see SetActiveRecursive).
  template <class T>
  static size_t PushSnapshot(std::vector<T*>& stack, const std::vector<T*>& items);
  // Puts a created, not started component in the start queue at its creation place.
  void QueueStart(Component* component);
  void RunStarts();
  void RunUpdates(bool late);
  void RunRoutines();
  void FlushDestroyQueue();
  void Compact();
  void DestroyTree(SceneObject* object);
  void RemoveFromParent(SceneObject* object);
  // A re-parenting: the scene order of existing objects may have changed.
  void HierarchyChanged(const SceneObject& moved);
  void JoinLists(Component* component, ListMembership membership);
  void LeaveLists(Component* component, ListMembership membership);
  // Gives every object its depth-first position (SceneObject::scene_order_).
  void NumberSceneOrder();
  RoutineHandle StartRoutine(Component* owner, RoutineFn step);
  void StopRoutine(RoutineHandle handle);
  // Runs one step; returns false when the routine has ended.
  bool StepRoutine(uint32_t position);
  void EndRoutine(uint32_t slot);
  // Drops the records of ended routines, keeping the others' order.
  void CompactRoutines();
  template <class F>
  void Guarded(Component* component, std::string_view moment, F&& call);

  uint32_t serial_ = 0;
  float step_length_ = kDefaultStepLength;
  double time_ = 0.0;
  double accumulator_ = 0.0;  // display time not yet stepped, in [0, step)
  uint64_t frame_count_ = 0;
  int steps_last_tick_ = 0;
  bool in_tick_ = false;
  bool bad_frame_time_logged_ = false;
  std::vector<TimedInput> input_queue_;  // sorted by (time, sequence)
  std::function<void(World&)> step_input_;
  bool step_input_replaced_ = false;        // set while the source runs: it replaced itself
  std::vector<WorldSystem*> step_systems_;  // the systems of the step in progress
  uint64_t input_sequence_ = 0;

  HandlePool<Object*> slots_;                   // by handle slot; 0 stays null
  std::vector<std::unique_ptr<Object>> owned_;  // the memory of slots_[i], by slot
  // What each slot's last destroyed object was, so that a misused reference to it can be
  // named: its generation, its type (a component's) and its (owner's) name, cut to fit.
  // Fixed size, so that destroying allocates nothing.
  struct Tomb {
    uint32_t generation = 0;
    std::string_view type;  // a component's TypeName (static text); empty for an object
    uint8_t name_length = 0;
    std::array<char, 47> name{};
  };
  std::vector<Tomb> tombs_;  // by slot
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<SceneObject*> roots_;
  // The components whose type has an every-frame / after-update step, in creation order;
  // dead entries compacted.
  std::vector<Component*> update_components_;
  std::vector<Component*> late_components_;
  // Waiting for their before-first-frame step: every created component that is live and has
  // not started (and those that stopped being live since the last pass, which drops them),
  // in the order they were created, the order their OnStart runs in. A component that turns
  // live again joins in its place (QueueStart), so the not-live ones (a pool's spares) cost
  // the pass nothing.
  std::vector<Component*> start_queue_;
  uint64_t next_start_serial_ = 1;
  std::vector<Handle> destroy_queue_;
  // The routines in the order they were started, flat (records of ended ones are dropped
  // after each pass): routines step in this order, never in slot order, which depends on
  // which slots earlier routines freed, so a world steps its routines alike whatever ran in
  // it before; and a pass walks them as one contiguous run.
  std::vector<RoutineRecord> routines_;
  // A routine handle's slot holds its record's position in routines_.
  HandlePool<uint32_t> routine_slots_;
  bool routines_ended_ = false;  // some record in routines_ is ended
  bool needs_compact_ = false;

  struct ComponentList {
    std::vector<Component*> items;
    bool needs_sort = false;
    uint64_t sorted_at_order_epoch = 0;
    uint32_t views = 0;  // live ListViews: while > 0 the items must not change
  };
  // The list sorted into scene order if it needs it.
  std::span<Component* const> SortedList(ComponentListId id);
  // A change of a list that a live view holds: fails loudly (see ListView).
  void ChangedWhileIterated(const Component* component, ComponentListId id,
                            std::string_view change);
  std::array<ComponentList, kMaxComponentLists> lists_;
  uint64_t structure_version_ = 0;
  uint64_t next_attach_serial_ = 1;
  // Bumped when existing objects change their relative scene order (re-parenting);
  // creating or destroying objects does not change it.
  uint64_t order_epoch_ = 1;
  uint64_t numbered_at_order_epoch_ = 0;
  bool objects_created_since_numbering_ = true;
  std::vector<SceneObject*> numbering_stack_;
  // Snapshots of component and child lists for passes that callbacks may disturb.
  std::vector<Component*> component_stack_;
  std::vector<SceneObject*> object_stack_;
  size_t live_objects_ = 0;
  size_t live_components_ = 0;
  // The last Euler angles a scene object was turned to and their rotation (see
  // SceneObject::SetLocalEulerAngles): a pure function of the angles, so the same result.
  struct EulerMemo {
    Vec3 degrees{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
  };
  EulerMemo euler_memo_;

  template <class T>
  [[gnu::noinline]] T& CreateState();
  // Not yet remembered by slot (or not there).
  template <class T>
  [[gnu::noinline]] T* FindStateByType();

  // Remembers a by-type look-up (not while the world is being taken down: its values go
  // one by one then, and a destructor may look up another).
  template <class P>
  void Remember(std::vector<P*>& by_slot, size_t slot, P* value) {
    if (tearing_down_) return;
    if (by_slot.size() <= slot) by_slot.resize(slot + 1, nullptr);
    by_slot[slot] = value;
  }

  bool tearing_down_ = false;
  std::vector<void*> state_by_slot_;
  std::vector<WorldSystem*> system_by_slot_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  std::vector<std::type_index> state_order_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> system_index_;
};

namespace detail {
// A misuse of the world that would otherwise corrupt it or fail far from its cause: a debug
// build logs `message` and stops (so that the sanitizer run and the death tests catch it at
// the cause); a release build throws std::logic_error(message), which the frame loop logs
// with the component it happened in.
[[noreturn]] void FailOnMisuse(const std::string& message);

// A small number per type, for the world's by-type look-ups without hashing.
size_t NextTypeSlot();
template <class T>
size_t TypeSlot() {
  static const size_t slot = NextTypeSlot();
  return slot;
}
}  // namespace detail

// The look-ups by type run every frame (a component reading a setting): the found case is a
// few instructions inline; creating and the first look-up are calls of their own.
template <class T>
T& World::State() {
  if (T* found = FindState<T>()) return *found;
  return CreateState<T>();
}

template <class T>
T* World::FindState() {
  const size_t slot = detail::TypeSlot<T>();
  if (slot < state_by_slot_.size() && state_by_slot_[slot] != nullptr) {
    return static_cast<T*>(state_by_slot_[slot]);
  }
  return FindStateByType<T>();
}

template <class T>
T& World::CreateState() {
  auto value = std::make_shared<T>();
  T& ref = *value;
  state_.emplace(std::type_index(typeid(T)), std::move(value));
  state_order_.push_back(std::type_index(typeid(T)));
  Remember(state_by_slot_, detail::TypeSlot<T>(), static_cast<void*>(&ref));
  return ref;
}

template <class T>
T* World::FindStateByType() {
  auto it = state_.find(std::type_index(typeid(T)));
  if (it == state_.end()) return nullptr;
  Remember(state_by_slot_, detail::TypeSlot<T>(), static_cast<void*>(it->second.get()));
  return static_cast<T*>(it->second.get());
}

template <class T>
T& World::System() {
  const size_t slot = detail::TypeSlot<T>();
  if (slot < system_by_slot_.size() && system_by_slot_[slot] != nullptr) {
    return *static_cast<T*>(system_by_slot_[slot]);
  }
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
  Remember(system_by_slot_, slot, static_cast<WorldSystem*>(&ref));
  return ref;
}

}  // namespace engine
