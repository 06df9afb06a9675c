// The lifecycle of objects and components: creation, activation, destruction, re-parenting.
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/scene/world_guarded.h"

namespace engine {

// Carries components and objects from creation to removal, keeping live_ in step with the state of
// the owning object. CreateComponent sets created_ and queues the start before OnCreate, so a
// nested call returns at once and components created inside it queue behind; RefreshLive then
// settles whether it is live. Activation walks down the tree, while destruction empties it from
// the leaves up. Destroy queues handles, which FlushDestroyQueue passes to DestroyNow late in a
// step. Callbacks may destroy the very object being handled, hence the repeated IsAlive checks.
void World::CreateComponent(Component* component) {
  if (component->created_ || !component->IsAlive()) return;
  component->created_ = true;
  component->start_serial_ = next_start_serial_++;
  QueueStart(component);
  Guarded(component, "on creation", [&] { component->OnCreate(); });
  if (component->IsAlive()) RefreshLive(component);
}

void World::RefreshLive(Component* component) {
  const bool live = component->IsAlive() && component->created_ && component->enabled_ &&
                    component->owner_->ActiveInHierarchy();
  // Since live_ changes before any callback runs, a nested call that reaches the same answer stops
  // here and does not repeat OnEnable or OnDisable.
  if (live == component->live_) return;
  component->live_ = live;
  if (live) {
    // RunStarts drops components that are not live, so one disabled before its first frame must be
    // queued again; QueueStart ignores one still waiting.
    if (!component->started_) QueueStart(component);
    JoinLists(component, ListMembership::WhileLive);
    Guarded(component, "when enabled", [&] { component->OnEnable(); });
  } else {
    LeaveLists(component, ListMembership::WhileLive);
    Guarded(component, "when disabled", [&] { component->OnDisable(); });
  }
}

// Callers walk the copy by index, as nested calls push onto the same stack and may reallocate it.
// With 3 entries present and 2 items, it returns 3, the caller visits 3 and 4, then resizes back
// to 3.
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
        // A component with enabled_ false can still hold routines, because StartRoutine checks
        // only its object, and RefreshLive would return early for it.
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
    // A callback may have destroyed or re-parented the child since the snapshot.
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
  // Queuing twice is harmless: DestroyNow returns at once for a component no longer alive.
  destroy_queue_.push_back(component->GetHandle());
}

void World::DestroyNow(Component* component) {
  if (component == nullptr || !component->IsAlive()) return;
  component->StopAllRoutines();
  if (component->live_) {
    // Cleared before OnDisable, so a nested DestroyNow does not call it again.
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
  // Repeated because a callback above may have reached RefreshLive and rejoined these lists.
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
    // DestroyNow leaves a component that is already dead in the list; without this the loop would
    // never end.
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

// A null parent_ means the object is listed in roots_. Afterwards it is in neither list, so a
// caller that keeps it must insert it again.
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

}  // namespace engine
