#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "engine/platform/log.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Every live world, so that a world taken down out of order is never made current again.
std::vector<World*> g_live_worlds;
uint32_t g_next_serial = 1;
}  // namespace

size_t detail::NextTypeSlot() {
  static size_t next = 0;
  return next++;
}

Object* ResolveHandle(uint32_t world_serial, Handle handle) {
  World* world = g_current;
  if (world == nullptr || world->Serial() != world_serial) return nullptr;
  return world->Resolve(handle);
}

uint32_t SerialOf(const World& world) {
  return world.Serial();
}

namespace detail {
CurrentSlots g_current_slots;
}  // namespace detail

void World::PublishSlots() {
  if (g_current != this) return;
  detail::g_current_slots =
      detail::CurrentSlots{serial_, slots_.data(), static_cast<uint32_t>(slots_.size())};
}

World::World() : serial_(g_next_serial++), previous_current_(g_current) {
  slots_.emplace_back();  // slot 0 stays null
  owned_.emplace_back();
  routines_.emplace_back();
  g_live_worlds.push_back(this);
  g_current = this;
  PublishSlots();
}

World::~World() {
  // Take every object out, with its callbacks, while the state it may use still exists.
  while (!roots_.empty()) DestroyNow(roots_.back());
  graveyard_.clear();
  tearing_down_ = true;
  state_by_slot_.clear();
  system_by_slot_.clear();
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->reset();
  systems_.clear();
  for (auto it = state_order_.rbegin(); it != state_order_.rend(); ++it) state_.erase(*it);
  std::erase(g_live_worlds, this);
  for (World* other : g_live_worlds) {
    if (other->previous_current_ == this) other->previous_current_ = previous_current_;
  }
  if (g_current == this) {
    g_current = previous_current_;
    if (g_current != nullptr) {
      g_current->PublishSlots();
    } else {
      detail::g_current_slots = detail::CurrentSlots{};
    }
  }
}

World& World::Current() {
  if (g_current == nullptr) throw std::logic_error("no world is running");
  return *g_current;
}

World* World::CurrentOrNull() {
  return g_current;
}

Object* World::Resolve(Handle handle) const {
  if (handle.slot == 0 || handle.slot >= slots_.size()) return nullptr;
  const detail::ObjectSlot& slot = slots_[handle.slot];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

void World::Register(std::unique_ptr<Object> object) {
  uint32_t index = 0;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    owned_.emplace_back();
    PublishSlots();  // the table may have moved
  }
  detail::ObjectSlot& slot = slots_[index];
  slot.object = object.get();
  object->world_ = this;
  object->handle_ = Handle{index, slot.generation};
  object->alive_ = true;
  owned_[index] = std::move(object);
}

void World::Unregister(Object* object) {
  detail::ObjectSlot& slot = slots_[object->handle_.slot];
  object->alive_ = false;
  // The memory moves to the graveyard, freed after the frame: a callback that destroyed
  // its own object can still return through it.
  graveyard_.push_back(std::move(owned_[object->handle_.slot]));
  slot.object = nullptr;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  free_slots_.push_back(object->handle_.slot);
  needs_compact_ = true;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>();
  SceneObject* object = owned.get();
  Register(std::move(owned));
  ++live_objects_;
  object->name_ = std::move(name);
  ++structure_version_;
  objects_created_since_numbering_ = true;
  if (parent != nullptr && parent->IsAlive()) {
    object->parent_ = parent;
    parent->children_.push_back(object);
  } else {
    roots_.push_back(object);
  }
  object->UpdateActiveInHierarchy();
  return object;
}

void World::AttachComponent(SceneObject* owner, Component* component) {
  component->owner_ = owner;
  component->attach_serial_ = next_attach_serial_++;
  owner->components_.push_back(component);
  // The update passes visit only the components whose type has that step.
  const uint8_t steps = component->PerFrameSteps();
  if ((steps & Component::kEveryFrame) != 0) update_components_.push_back(component);
  if ((steps & Component::kAfterUpdate) != 0) late_components_.push_back(component);
  ++live_components_;
  ++structure_version_;
  JoinLists(component, ListMembership::WhileAttached);
  if (owner->ActiveInHierarchy()) CreateComponent(component);
}

void World::CreateComponent(Component* component) {
  if (component->created_ || !component->IsAlive()) return;
  component->created_ = true;
  if (!component->in_start_queue_) {
    component->in_start_queue_ = true;
    start_queue_.push_back(component);
  }
  Guarded(component, "on creation", [&] { component->OnCreate(); });
  if (component->IsAlive()) RefreshLive(component);
}

void World::RefreshLive(Component* component) {
  const bool live = component->IsAlive() && component->created_ && component->enabled_ &&
                    component->owner_->ActiveInHierarchy();
  if (live == component->live_) return;
  component->live_ = live;
  if (live) {
    JoinLists(component, ListMembership::WhileLive);
    Guarded(component, "when enabled", [&] { component->OnEnable(); });
  } else {
    LeaveLists(component, ListMembership::WhileLive);
    Guarded(component, "when disabled", [&] { component->OnDisable(); });
  }
}

template <class T>
size_t World::PushSnapshot(std::vector<T*>& stack, const std::vector<T*>& items) {
  const size_t start = stack.size();
  stack.insert(stack.end(), items.begin(), items.end());
  return start;
}

void World::SetActiveRecursive(SceneObject* object) {
  const bool was = object->active_in_hierarchy_;
  object->UpdateActiveInHierarchy();
  const bool now = object->active_in_hierarchy_;
  if (was != now) {
    // What hangs on the world transform (physics proxies, drawing between steps) sees an
    // activation as a change of placement, and a jump.
    object->MarkWorldDirty();
    ++object->teleport_count_;
    const size_t components = PushSnapshot(component_stack_, object->components_);
    const size_t components_end = component_stack_.size();
    for (size_t i = components; i < components_end; ++i) {
      Component* c = component_stack_[i];
      if (!c->IsAlive()) continue;
      if (!now) {
        c->StopAllRoutines();
        RefreshLive(c);
      } else if (!c->created_) {
        CreateComponent(c);
      } else {
        RefreshLive(c);
      }
    }
    component_stack_.resize(components);
  }
  const size_t children = PushSnapshot(object_stack_, object->children_);
  const size_t children_end = object_stack_.size();
  for (size_t i = children; i < children_end; ++i) {
    SceneObject* child = object_stack_[i];
    if (child->IsAlive() && child->parent_ == object) SetActiveRecursive(child);
  }
  object_stack_.resize(children);
}

void World::Destroy(SceneObject* object) {
  if (object == nullptr || !object->IsAlive() || object->destroy_queued_) return;
  object->destroy_queued_ = true;
  destroy_queue_.push_back(object->GetHandle());
}

void World::Destroy(Component* component) {
  if (component == nullptr || !component->IsAlive()) return;
  destroy_queue_.push_back(component->GetHandle());
}

void World::DestroyNow(Component* component) {
  if (component == nullptr || !component->IsAlive()) return;
  component->StopAllRoutines();
  if (component->live_) {
    component->live_ = false;
    LeaveLists(component, ListMembership::WhileLive);
    Guarded(component, "when disabled", [&] { component->OnDisable(); });
  }
  if (!component->IsAlive()) return;
  if (component->created_) Guarded(component, "on destruction", [&] { component->OnDestroy(); });
  if (!component->IsAlive()) return;
  auto& list = component->owner_->components_;
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
  --live_components_;
  ++structure_version_;
  LeaveLists(component, ListMembership::WhileLive);
  LeaveLists(component, ListMembership::WhileAttached);
  Unregister(component);
}

void World::DestroyNow(SceneObject* object) {
  if (object == nullptr || !object->IsAlive()) return;
  DestroyTree(object);
}

void World::DestroyTree(SceneObject* object) {
  // Children first, so that no child outlives the parent it names.
  while (!object->children_.empty()) {
    SceneObject* child = object->children_.back();
    DestroyTree(child);
    if (!object->IsAlive()) return;
  }
  while (!object->components_.empty()) {
    Component* c = object->components_.back();
    DestroyNow(c);
    if (!object->IsAlive()) return;
    if (!object->components_.empty() && object->components_.back() == c) {
      object->components_.pop_back();  // a callback revived nothing; be safe
    }
  }
  if (!object->IsAlive()) return;
  RemoveFromParent(object);
  --live_objects_;
  ++structure_version_;
  Unregister(object);
}

void World::RemoveFromParent(SceneObject* object) {
  auto& list = object->parent_ != nullptr ? object->parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
  object->parent_ = nullptr;
}

void World::HierarchyChanged(const SceneObject& moved) {
  ++structure_version_;
  // An object that has never been numbered (its subtree is new as well) changes nothing
  // in the order of the others: the next numbering places it.
  if (moved.scene_order_ != SceneObject::kUnnumbered) ++order_epoch_;
}

void World::JoinLists(Component* component, ListMembership membership) {
  for (ComponentListId id = 0; id < kMaxComponentLists; ++id) {
    const uint16_t bit = static_cast<uint16_t>(1u << id);
    if ((component->list_mask_ & bit) == 0 || (component->joined_mask_ & bit) != 0) continue;
    if (MembershipOf(id) != membership) continue;
    component->joined_mask_ |= bit;
    ComponentList& list = lists_[id];
    list.items.push_back(component);
    list.needs_sort = true;
  }
}

void World::LeaveLists(Component* component, ListMembership membership) {
  for (ComponentListId id = 0; id < kMaxComponentLists; ++id) {
    const uint16_t bit = static_cast<uint16_t>(1u << id);
    if ((component->joined_mask_ & bit) == 0 || MembershipOf(id) != membership) continue;
    component->joined_mask_ &= static_cast<uint16_t>(~bit);
    // Erased in place: the others keep their order, so no sort is needed. Searched from
    // the back, where the latest and most short-lived components are.
    auto& items = lists_[id].items;
    auto it = std::find(items.rbegin(), items.rend(), component);
    if (it != items.rend()) items.erase(std::next(it).base());
  }
}

void World::NumberSceneOrder() {
  uint32_t next = 0;
  std::vector<SceneObject*>& stack = numbering_stack_;
  stack.assign(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_order_ = next++;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  numbered_at_order_epoch_ = order_epoch_;
  objects_created_since_numbering_ = false;
}

std::span<Component* const> World::ListInSceneOrder(ComponentListId id) {
  ComponentList& list = lists_[id];
  if (list.needs_sort || list.sorted_at_order_epoch != order_epoch_) {
    if (objects_created_since_numbering_ || numbered_at_order_epoch_ != order_epoch_) {
      NumberSceneOrder();
    }
    std::sort(list.items.begin(), list.items.end(), [](const Component* a, const Component* b) {
      const uint32_t oa = a->owner_->scene_order_;
      const uint32_t ob = b->owner_->scene_order_;
      return oa != ob ? oa < ob : a->attach_serial_ < b->attach_serial_;
    });
    list.needs_sort = false;
    list.sorted_at_order_epoch = order_epoch_;
  }
  return list.items;
}

void World::ClearScene() {
  const std::vector<SceneObject*> roots = roots_;
  for (SceneObject* root : roots) {
    if (root->IsAlive() && !root->KeptAcrossScenes()) DestroyNow(root);
  }
}

SceneObject* World::FindObjectByName(std::string_view name, bool include_inactive) const {
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!include_inactive && !o->ActiveInHierarchy()) continue;
    if (o->Name() == name) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void World::ReportFailure(const Component* component, std::string_view moment,
                          std::string_view what) {
  std::string line = "failure in ";
  if (component != nullptr) {
    line += component->TypeName();
    line += " on \"";
    line += component->IsAlive() || component->owner_ != nullptr ? component->owner_->Name() : "?";
    line += "\" ";
  }
  line += moment;
  line += ": ";
  line += what;
  Log(line);
}

template <class F>
void World::Guarded(Component* component, std::string_view moment, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    ReportFailure(component, moment, e.what());
  } catch (...) {
    ReportFailure(component, moment, "unknown failure");
  }
}

void World::SetStepLength(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    Log("world: a step length of " + std::to_string(seconds) +
        " s is not a positive number of seconds; the step stays " + std::to_string(step_length_) +
        " s");
    return;
  }
  step_length_ = seconds;
}

float World::StepAlpha() const {
  const double alpha = accumulator_ / static_cast<double>(step_length_);
  return static_cast<float>(std::clamp(alpha, 0.0, std::nextafter(1.0, 0.0)));
}

void World::SetStepInputSource(std::function<void(World&)> source) {
  step_input_ = std::move(source);
  step_input_replaced_ = true;
}

void World::QueueInput(double time, std::function<void(World&)> apply) {
  if (!apply) return;
  if (!std::isfinite(time)) time = time_;
  TimedInput event{time, input_sequence_++, std::move(apply)};
  // Equal times keep the order of queueing: insert after every event not later.
  auto at = std::upper_bound(input_queue_.begin(), input_queue_.end(), time,
                             [](double t, const TimedInput& e) { return t < e.time; });
  input_queue_.insert(at, std::move(event));
}

void World::ApplyDueInput() {
  if (step_input_) {
    // Moved out while it runs (no copy, no allocation): the source may replace itself,
    // which must not destroy the call in progress.
    std::function<void(World&)> source = std::move(step_input_);
    step_input_ = nullptr;
    step_input_replaced_ = false;
    try {
      source(*this);
    } catch (const std::exception& e) {
      ReportFailure(nullptr, "step input", e.what());
    } catch (...) {
      ReportFailure(nullptr, "step input", "unknown failure");
    }
    if (!step_input_replaced_) step_input_ = std::move(source);
  }
  // An event belongs to the first step that starts at or after its time; the tolerance
  // absorbs the rounding of a sum of steps (84 steps of 1/60 s start at 1.4 s).
  const double step_start = time_ + 1e-9;
  size_t due = 0;
  while (due < input_queue_.size() && input_queue_[due].time <= step_start) ++due;
  if (due == 0) return;
  // Take the due events out first: an event may queue others (a click's release).
  std::vector<TimedInput> now(
      std::make_move_iterator(input_queue_.begin()),
      std::make_move_iterator(input_queue_.begin() + static_cast<std::ptrdiff_t>(due)));
  input_queue_.erase(input_queue_.begin(), input_queue_.begin() + static_cast<std::ptrdiff_t>(due));
  for (TimedInput& event : now) {
    try {
      event.apply(*this);
    } catch (const std::exception& e) {
      ReportFailure(nullptr, "timed input", e.what());
    } catch (...) {
      ReportFailure(nullptr, "timed input", "unknown failure");
    }
  }
}

void World::Tick(float display_dt) {
  if (in_tick_) throw std::logic_error("World::Tick called from inside a frame");
  if (!std::isfinite(display_dt) || display_dt < 0.0f) {
    if (!bad_frame_time_logged_) {
      Log("world: a display frame time of " + std::to_string(display_dt) +
          " s is not a number of seconds >= 0; it counts as 0 (logged once)");
      bad_frame_time_logged_ = true;
    }
    display_dt = 0.0f;
  }
  const double step = static_cast<double>(step_length_);
  // A step is due when the time left over reaches it, up to rounding: twelve float steps
  // of 1/60 s add up to a little more than a float 1/5 s.
  const double tolerance = step * 1e-4;
  accumulator_ += static_cast<double>(std::min(display_dt, kMaxFrameTime));
  const int max_steps =
      std::max(1, static_cast<int>(std::floor(static_cast<double>(kMaxFrameTime) / step + 1e-4)));
  int steps = 0;
  while (accumulator_ + tolerance >= step && steps < max_steps) {
    accumulator_ = std::max(0.0, accumulator_ - step);
    ++steps;
    RunStep();
  }
  // The clamp: what does not fit in this display frame's steps is dropped, all but the
  // fraction of a step that keeps the drawing between two steps.
  if (accumulator_ + tolerance >= step) accumulator_ = std::fmod(accumulator_, step);
  steps_last_tick_ = steps;
}

void World::RunStep() {
  in_tick_ = true;
  ApplyDueInput();
  time_ += static_cast<double>(step_length_);
  ++frame_count_;

  const float dt = step_length_;
  // A system first used during this step joins from the next one. The list is the
  // world's own, refilled each step (no allocation once it has its size).
  step_systems_.clear();
  for (const auto& system : systems_) step_systems_.push_back(system.get());
  for (WorldSystem* system : step_systems_) system->BeforeFrame(dt);
  RunStarts();
  RunUpdates(false);
  RunRoutines();
  RunUpdates(true);
  FlushDestroyQueue();
  for (WorldSystem* system : step_systems_) system->AfterFrame();

  // Drop every list's pointers to destroyed components before their memory goes.
  if (needs_compact_) Compact();
  graveyard_.clear();
  in_tick_ = false;
}

void World::RunStarts() {
  // Components created during this phase join it (the length is read each time).
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i];
    if (!c->IsAlive() || c->started_ || !c->live_) continue;
    c->started_ = true;
    Guarded(c, "before the first frame", [&] { c->OnStart(); });
  }
  std::erase_if(start_queue_, [](Component* c) {
    const bool done = !c->IsAlive() || c->started_;
    if (done && c->IsAlive()) c->in_start_queue_ = false;
    return done;
  });
}

void World::RunUpdates(bool late) {
  // Components added during the pass wait for their first frame: only those that were
  // there when the pass began are visited. Each list holds, in creation order, the
  // components whose type has that step.
  const std::vector<Component*>& list = late ? late_components_ : update_components_;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c->IsAlive() || !c->live_ || !c->started_) continue;
    if (late) {
      Guarded(c, "after the frame's updates", [&] { c->OnLateUpdate(); });
    } else {
      Guarded(c, "every frame", [&] { c->OnUpdate(); });
    }
  }
}

void World::FlushDestroyQueue() {
  // Destroy calls made by OnDestroy callbacks join this flush.
  for (size_t i = 0; i < destroy_queue_.size(); ++i) {
    Object* target = Resolve(destroy_queue_[i]);
    if (target == nullptr) continue;
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
      DestroyNow(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
      DestroyNow(component);
    }
  }
  destroy_queue_.clear();
}

void World::Compact() {
  std::erase_if(update_components_, [](Component* c) { return !c->IsAlive(); });
  std::erase_if(late_components_, [](Component* c) { return !c->IsAlive(); });
  // A component destroyed before its first frame is still queued for it.
  std::erase_if(start_queue_, [](Component* c) { return !c->IsAlive(); });
  needs_compact_ = false;
}

// ---- routines ----

RoutineHandle World::StartRoutine(Component* owner, RoutineFn step) {
  if (owner == nullptr || !owner->IsAlive() || !owner->owner_->ActiveInHierarchy()) {
    ReportFailure(owner, "starting a routine", "its object is inactive");
    return {};
  }
  uint32_t index = 0;
  if (!free_routines_.empty()) {
    index = free_routines_.back();
    free_routines_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  RoutineSlot& slot = routines_[index];
  slot.step = std::move(step);
  slot.owner = owner;
  slot.wait_left = 0.0;
  slot.start_frame = frame_count_;
  slot.running = true;
  const RoutineHandle handle{index, slot.generation};
  owner->routines_.push_back(handle);
  StepRoutine(index);  // the first step runs inside the starting call
  return handle;
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  if (handle.index == 0 || handle.index >= routines_.size()) return false;
  const RoutineSlot& slot = routines_[handle.index];
  return slot.running && slot.generation == handle.generation;
}

void World::StopRoutine(RoutineHandle handle) {
  if (IsRoutineRunning(handle)) EndRoutine(handle.index);
}

void World::EndRoutine(uint32_t index) {
  RoutineSlot& slot = routines_[index];
  if (!slot.running) return;
  slot.running = false;
  const RoutineHandle handle{index, slot.generation};
  if (slot.owner != nullptr) {
    auto& list = slot.owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  slot.owner = nullptr;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  // The step function may be the one running now: release it only after it returns
  // (StepRoutine swaps it out), never from inside its own call.
  free_routines_.push_back(index);
}

bool World::StepRoutine(uint32_t index) {
  const uint32_t generation = routines_[index].generation;
  Component* owner = routines_[index].owner;
  // Keep the step alive on the stack while it runs: it may stop itself or start other
  // routines, which can reallocate the routine table.
  RoutineFn step = std::move(routines_[index].step);
  RoutineStep result = RoutineStep::Finish();
  try {
    result = step();
  } catch (const std::exception& e) {
    ReportFailure(owner, "routine step", e.what());
    result = RoutineStep::Finish();
  } catch (...) {
    ReportFailure(owner, "routine step", "unknown failure");
    result = RoutineStep::Finish();
  }
  RoutineSlot& slot = routines_[index];
  if (!slot.running || slot.generation != generation) return false;  // stopped meanwhile
  if (result.kind == RoutineStep::Kind::Finished) {
    EndRoutine(index);
    return false;
  }
  slot.step = std::move(step);
  slot.wait_left = result.kind == RoutineStep::Kind::WaitSeconds ? result.seconds : 0.0;
  return true;
}

void World::RunRoutines() {
  // Routines started during this pass already ran their first step: they wait for the
  // next frame.
  const size_t count = routines_.size();
  for (size_t i = 1; i < count; ++i) {
    RoutineSlot& slot = routines_[i];
    // A routine started during this frame already ran its first step.
    if (!slot.running || slot.start_frame == frame_count_) continue;
    if (slot.wait_left > 0.0) {
      slot.wait_left -= step_length_;
      // A tolerance so that 30 frames of 1/60 s end a 0.5 s wait.
      if (slot.wait_left > 1e-6) continue;
    }
    StepRoutine(static_cast<uint32_t>(i));
  }
}

// ---- Component and SceneObject members that go through the world ----

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsAlive()) GetWorld().RefreshLive(this);
}

RoutineHandle Component::StartRoutine(RoutineFn step) {
  return GetWorld().StartRoutine(this, std::move(step));
}

void Component::StopRoutine(RoutineHandle handle) {
  GetWorld().StopRoutine(handle);
}

void Component::StopAllRoutines() {
  while (!routines_.empty()) GetWorld().StopRoutine(routines_.back());
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  World& world = GetWorld();
  world.Register(std::move(component));
  world.AttachComponent(this, raw);
  return raw;
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  GetWorld().SetActiveRecursive(this);
}

}  // namespace engine
