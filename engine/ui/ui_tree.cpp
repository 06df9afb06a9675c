/*
 * Flattens every UI branch of a world into one array, each object before its children, with the
 * images, labels and selectables in three side arrays that entries refer to by start and count.
 * Entries rebuilds it all when the world's structure version has moved on and otherwise returns
 * the kept arrays. The accessors read those arrays as they are, so Entries has to be called first.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/components/text_label.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UiTree& UiTree::Of(World& world) {
  return world.State<UiTree>();
}

const std::vector<UiTree::Entry>& UiTree::Entries(World& world) {
  // The arrays hold plain pointers to objects and components, so they are good just for the
  // structure version they were built at.
  if (built_at_ != world.StructureVersion()) Rebuild(world);
  return entries_;
}

// The span points into images_, so it must not be kept across a rebuild.
std::span<const Image* const> UiTree::Images(const Entry& e) const {
  return std::span<const Image* const>(images_).subspan(e.images, e.image_count);
}

std::span<const TextLabel* const> UiTree::Labels(const Entry& e) const {
  return std::span<const TextLabel* const>(labels_).subspan(e.labels, e.label_count);
}

std::span<const Selectable* const> UiTree::Selectables(const Entry& e) const {
  return std::span<const Selectable* const>(selectables_)
      .subspan(e.selectables, e.selectable_count);
}

void UiTree::Rebuild(World& world) {
  entries_.clear();
  images_.clear();
  labels_.clear();
  selectables_.clear();
  const std::span<Component* const> canvases = world.ListInSceneOrder(Canvas::List());
  canvas_owners_.clear();
  for (const Component* c : canvases) canvas_owners_.push_back(&c->Owner());
  const auto has_canvas = [&](const SceneObject* o) {
    return std::find(canvas_owners_.begin(), canvas_owners_.end(), o) != canvas_owners_.end();
  };
  const SceneObject* previous_owner = nullptr;
  for (const Component* c : canvases) {
    SceneObject& owner = c->Owner();
    // Scene order puts canvases of one object next to each other, so comparing with the previous
    // owner is enough.
    if (&owner == previous_owner) continue;  // a second canvas on the same object
    previous_owner = &owner;
    bool nested = false;
    // A canvas below another is reached through the outer branch; starting a branch here too would
    // list its objects twice.
    for (const SceneObject* p = owner.Parent(); p != nullptr && !nested; p = p->Parent()) {
      nested = has_canvas(p);
    }
    if (!nested) AddBranch(owner, -1);
  }
  built_at_ = world.StructureVersion();
}

void UiTree::AddBranch(SceneObject& object, int32_t parent) {
  const auto index = static_cast<uint32_t>(entries_.size());
  Entry entry;
  entry.object = &object;
  entry.parent = parent;
  entry.canvas = object.GetListed<Canvas>();
  entry.rect = object.GetListed<UiRect>();
  entry.images = static_cast<uint32_t>(images_.size());
  entry.labels = static_cast<uint32_t>(labels_.size());
  entry.selectables = static_cast<uint32_t>(selectables_.size());
  for (const Component* c : object.Components()) {
    // Components that are alive but switched off are kept, which is why readers of the lists ask
    // IsLive themselves.
    if (!c->IsAlive()) continue;
    if (c->InList(Image::List())) images_.push_back(static_cast<const Image*>(c));
    if (c->InList(TextLabel::List())) labels_.push_back(static_cast<const TextLabel*>(c));
    if (c->InList(Selectable::List())) {
      selectables_.push_back(static_cast<const Selectable*>(c));
    }
  }
  // The children have not been added yet, so what was appended since the start offsets belongs to
  // this object alone.
  entry.image_count = static_cast<uint32_t>(images_.size()) - entry.images;
  entry.label_count = static_cast<uint32_t>(labels_.size()) - entry.labels;
  entry.selectable_count = static_cast<uint32_t>(selectables_.size()) - entry.selectables;
  entries_.push_back(entry);
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    AddBranch(*object.Child(i), static_cast<int32_t>(index));
  }
  // Goes through the index because the recursion may have moved the array. An object at 4 with
  // three descendants gets 8, the first entry after its branch, which is where a walk continues
  // when it skips the branch.
  entries_[index].end = static_cast<uint32_t>(entries_.size());
}

}  // namespace engine
