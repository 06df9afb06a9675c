#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace engine {

// A node of the scene graph: a name, an active flag, a transform, ordered children and
// ordered components. Raw pointers returned here are for immediate use only; keep a
// Ref<SceneObject> across frames.
class SceneObject final : public Object {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Activation: own flag and the effective one (every ancestor active too).
  bool ActiveSelf() const { return active_self_; }
  bool ActiveInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  // Survives scene changes. The game instantiates its levels as templates in one scene,
  // so this only matters if the whole scene is ever replaced (World::ClearScene).
  void KeepAcrossScenes() { keep_across_scenes_ = true; }
  bool KeptAcrossScenes() const { return keep_across_scenes_; }
  // World::Destroy has been called on this object (not on an ancestor); it goes at the end
  // of the frame.
  bool DestroyQueued() const { return destroy_queued_; }

  // Local transform. Euler angles are in degrees and stored as given. Setting a value
  // equal to the one held (bit for bit) changes nothing, not even the revision below.
  Vec3 LocalPosition() const { return local_position_; }
  void SetLocalPosition(Vec3 p);
  Vec3 LocalEulerAngles() const { return local_euler_; }
  void SetLocalEulerAngles(Vec3 degrees);
  Quat LocalRotation() const { return local_rotation_; }
  void SetLocalRotation(Quat q);
  Vec3 LocalScale() const { return local_scale_; }
  void SetLocalScale(Vec3 s);
  Mat4 LocalMatrix() const;

  // World transform. Cached: computed once after a change of this object's or an
  // ancestor's local transform, parent or activation (which mark the object and everything
  // below it dirty), then read for free until the next change.
  const Mat4& LocalToWorld() const {
    if (world_dirty_) UpdateWorld();
    return world_matrix_;
  }
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  Vec3 LossyScale() const;
  Vec3 Forward() const;  // +z
  Vec3 Right() const;    // +x
  Vec3 Up() const;       // +y
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Turns the object so that its forward axis points at `target` (no change when the
  // target is where the object stands).
  void LookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));
  // Answers "has this object moved?" without comparing transforms: the number changes each
  // time the world transform is computed anew after a change (of this object's local
  // transform, an ancestor's, its parent or its activation) and stays the same otherwise.
  // Reading it brings the cached world transform up to date, so a reader that remembers the
  // number it saw never misses a change.
  // A hint for a loop about to read the world transforms of many objects: asks for the
  // memory that LocalToWorld and WorldRevision read.
  void PrefetchTransform() const {
    const char* at = reinterpret_cast<const char*>(this);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 128);
  }
  uint32_t WorldRevision() const {
    if (world_dirty_) UpdateWorld();
    return world_revision_;
  }
  // Marks a jump, not a motion: whatever draws the object between two simulation steps
  // shows it where it is now instead of sweeping it from where it was (this object and
  // everything below it). Creation, activation and re-parenting without keeping the world
  // placement count as jumps by themselves.
  void MarkTeleported();
  uint32_t TeleportCount() const { return teleport_count_; }

  // Hierarchy. SetParent appends the object as its new parent's last child; with
  // keep_world the world placement stays as it was. nullptr makes it a root.
  SceneObject* Parent() const { return parent_; }
  void SetParent(SceneObject* parent, bool keep_world = true);
  size_t ChildCount() const { return children_.size(); }
  // Room for `count` children, so that parenting that many here allocates nothing (for an
  // object that takes a child in mid-play, prepared when the level starts).
  void ReserveChildren(size_t count) { children_.reserve(count); }
  // Room for `more` components beyond those it has, so that attaching that many (timers
  // scoped to the object in mid-play) allocates nothing; prepared when the level starts.
  void ReserveMoreComponents(size_t more) { components_.reserve(components_.size() + more); }
  SceneObject* Child(size_t index) const;
  size_t SiblingIndex() const;
  // The first direct child of that name, or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  // A path of child names separated by '/', relative to this object; "" is this object.
  SceneObject* FindPath(std::string_view path) const;
  bool IsAncestorOf(const SceneObject& other) const;
  // The path of names from `root` (exclusive) to this object, e.g. "Gate/Label".
  std::string PathFrom(const SceneObject* root) const;

  // Components, in the order they were added.
  template <class T>
  T* AddComponent();
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  const std::vector<Component*>& Components() const { return components_; }
  // GetComponent for the types that join a component list (T::List()): a bit test instead
  // of a dynamic_cast, for the engine's every-frame passes.
  template <class T>
  T* GetListed() const;
  Component* AddComponent(std::unique_ptr<Component> component);

 private:
  friend class World;
  void UpdateActiveInHierarchy();
  // Marks this object's world transform and those of everything below it for recomputing.
  // Invariant: the descendants of a dirty object are dirty, so the walk stops at an object
  // that is dirty already.
  void MarkWorldDirty();
  // The world matrix (and the revision) only; the position, rotation and scale follow when
  // asked for (UpdateWorldParts): the physics and the renderer read the matrix alone.
  void UpdateWorld() const;
  void UpdateWorldParts() const;

  // What the world transform reads and writes comes first, in the object's first three cache
  // lines (with the base's fields): the collider sync brings them in ahead of use.
  SceneObject* parent_ = nullptr;
  // The cached world transform (valid while !world_dirty_).
  mutable bool world_dirty_ = true;
  // world_position_, world_rotation_ and world_scale_ are not yet those of world_matrix_.
  mutable bool world_parts_stale_ = true;
  // local_rotation_ is exactly QuatFromEuler(local_euler_) (false after SetLocalRotation).
  bool rotation_from_euler_ = true;
  mutable uint32_t world_revision_ = 0;
  std::vector<SceneObject*> children_;  // read by MarkWorldDirty's walk
  Vec3 local_position_{0.0f};
  Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 local_scale_{1.0f};
  mutable Mat4 world_matrix_{1.0f};
  mutable Vec3 world_position_{0.0f};
  mutable Quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 world_scale_{1.0f};
  Vec3 local_euler_{0.0f};
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool keep_across_scenes_ = false;
  bool destroy_queued_ = false;
  uint32_t teleport_count_ = 0;
  // Depth-first position in the scene (World::NumberSceneOrder); kUnnumbered when new.
  static constexpr uint32_t kUnnumbered = 0xffffffffu;
  uint32_t scene_order_ = kUnnumbered;
  std::string name_;
  std::vector<Component*> components_;
};

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (Component* c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::GetListed() const {
  const ComponentListId id = T::List();
  for (Component* c : components_) {
    if (c->IsAlive() && c->InList(id)) return static_cast<T*>(c);
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (SceneObject* child : children_) {
    if (T* found = child->GetComponentInChildren<T>(include_inactive)) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine
