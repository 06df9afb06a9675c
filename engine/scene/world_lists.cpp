// The per-type component lists the renderer, the UI and the physics visit.
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/scene/world_guarded.h"

namespace engine {

// list_mask_ holds the lists a component belongs in, joined_mask_ those it is in now. With masks
// 0b101 and 0b001, only list 2 is still to be joined, and only if its membership kind matches.
void World::JoinLists(Component* component, ListMembership membership) {
  for (ComponentListId id = 0; id < kMaxComponentLists; ++id) {
    const uint16_t bit = static_cast<uint16_t>(1u << id);
    if ((component->list_mask_ & bit) == 0 || (component->joined_mask_ & bit) != 0) continue;
    if (MembershipOf(id) != membership) continue;
    ComponentList& list = lists_[id];
    if (list.views != 0) ChangedWhileIterated(component, id, "joins");
    component->joined_mask_ |= bit;
    list.items.push_back(component);
    // The sort waits until SortedList is asked, so many joins cost one sort.
    list.needs_sort = true;
  }
}

void World::LeaveLists(Component* component, ListMembership membership) {
  for (ComponentListId id = 0; id < kMaxComponentLists; ++id) {
    const uint16_t bit = static_cast<uint16_t>(1u << id);
    if ((component->joined_mask_ & bit) == 0 || MembershipOf(id) != membership) continue;
    if (lists_[id].views != 0) ChangedWhileIterated(component, id, "leaves");
    component->joined_mask_ &= static_cast<uint16_t>(~bit);
    // Erased in place: the others keep their order, so no sort is needed. Searched from
    // the back, where the latest and most short-lived components are.
    auto& items = lists_[id].items;
    auto it = std::find(items.rbegin(), items.rend(), component);
    // base() of a reverse iterator points one past its element, hence the step. In {A, B, C} with
    // B found, it.base() is C and next(it).base() is B.
    if (it != items.rend()) items.erase(std::next(it).base());
  }
}

// Numbers objects depth first, parents before children, with an explicit stack. Pushing in reverse
// makes the first sibling pop first: roots A and B, with A1 and A2 under A, get A 0, A1 1, A2 2, B
// 3.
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

World::ListView::ListView(World& world, ComponentListId id)
    : world_(world), id_(id), items_(world.SortedList(id)) {
  // Counted only after SortedList has run, so the sorting this view itself triggers is not
  // reported as a change during a loop.
  ++world_.lists_[id_].views;
}

World::ListView::~ListView() {
  --world_.lists_[id_].views;
}

void World::ChangedWhileIterated(const Component* component, ComponentListId id,
                                 std::string_view change) {
  std::string message = "misuse: ";
  message += component != nullptr ? Describe(component->GetHandle()) : std::string("the list");
  message += " ";
  message += change;
  message += " the component list " + std::to_string(id) +
             " while a loop over that list runs; make the change after the loop";
  detail::FailOnMisuse(message);
}

// The span points into the list's own storage, so a join or leave can invalidate it; ListView's
// count exists to catch that.
std::span<Component* const> World::SortedList(ComponentListId id) {
  ComponentList& list = lists_[id];
  if (list.needs_sort || list.sorted_at_order_epoch != order_epoch_) {
    // The scene's order changed inside a loop over this list (a re-parenting), and the list
    // is asked for again.
    if (list.views != 0) ChangedWhileIterated(nullptr, id, "would be sorted again, reordering");
    // New objects need the separate flag, because an unnumbered object does not advance
    // order_epoch_ in HierarchyChanged.
    if (objects_created_since_numbering_ || numbered_at_order_epoch_ != order_epoch_) {
      NumberSceneOrder();
    }
    // Components of one object share its scene order and fall back to attach_serial_; std::sort is
    // not stable, so without this their order could vary.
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

}  // namespace engine
