#include "engine/scene/scene_object.h"

#include <cstdint>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/world.h"

namespace engine {

// Reads the parent's effective flag rather than walking to the root, so in a subtree the parents
// must be updated before their children.
void SceneObject::UpdateActiveInHierarchy() {
  active_in_hierarchy_ = active_self_ && (parent_ == nullptr || parent_->active_in_hierarchy_);
}

namespace {

uint32_t Bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof(bits));  // one register move
  return bits;
}

// Bit for bit: a setter given the value it holds changes nothing (a value equal only by
// == , such as -0 for 0, is stored as before). Lane by lane in registers: a byte compare of
// the stored vectors would be a library call.
bool SameBits(Vec3 a, Vec3 b) {
  // Comparing bits also lets a repeated NaN count as unchanged, which == would not; 0 and -0
  // differ here in the sign bit.
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

// translate × rotate × scale, composed directly: the rotation's columns scaled, the position
// as the last column (what the three matrix products give, without them). Inlined where the
// world transform is computed: returned through memory, the matrix would be written a lane
// at a time and read back whole, which waits for every write to land.
[[gnu::always_inline]] inline Mat4 ComposeLocal(Vec3 position, Quat rotation, Vec3 scale) {
  const glm::mat3 basis = glm::mat3_cast(rotation);
  Mat4 m(1.0f);
  m[0] = Vec4(basis[0] * scale.x, 0.0f);
  m[1] = Vec4(basis[1] * scale.y, 0.0f);
  m[2] = Vec4(basis[2] * scale.z, 0.0f);
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace

void SceneObject::MarkWorldDirty() {
  // Stopping here is what keeps repeated setters cheap: after the first one, a second costs one
  // test however large the subtree is.
  if (world_dirty_) return;
  world_dirty_ = true;
  for (SceneObject* child : children_) child->MarkWorldDirty();
}

void SceneObject::UpdateWorld() const {
  // The same products, in the same order, as a walk to the root would compute, so the
  // cache changes no result.
  if (parent_ == nullptr) {
    world_matrix_ = ComposeLocal(local_position_, local_rotation_, local_scale_);
  } else {
    const Mat4& parent_world = parent_->LocalToWorld();
    world_matrix_ = parent_world * ComposeLocal(local_position_, local_rotation_, local_scale_);
  }
  world_dirty_ = false;
  world_parts_stale_ = true;
  ++world_revision_;
}

void SceneObject::UpdateWorldParts() const {
  if (world_dirty_) UpdateWorld();
  if (!world_parts_stale_) return;
  if (parent_ == nullptr) {
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  } else {
    // A clean object has clean ancestors (a change marks everything below it), so the
    // parent's matrix and parts are those of the inputs this object's matrix was made from.
    parent_->UpdateWorldParts();
    world_position_ = Vec3(parent_->world_matrix_ * Vec4(local_position_, 1.0f));
    world_rotation_ = parent_->world_rotation_ * local_rotation_;
    world_scale_ = parent_->world_scale_ * local_scale_;
  }
  world_parts_stale_ = false;
}

void SceneObject::MarkTeleported() {
  ++teleport_count_;
  // Unlike MarkWorldDirty this cannot stop early, since each descendant's count has to rise on
  // every call.
  for (SceneObject* child : children_) child->MarkTeleported();
}

void SceneObject::SetLocalPosition(Vec3 p) {
  if (SameBits(p, local_position_)) return;
  local_position_ = p;
  MarkWorldDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
  if (SameBits(s, local_scale_)) return;
  local_scale_ = s;
  MarkWorldDirty();
}

void SceneObject::SetLocalEulerAngles(Vec3 degrees) {
  if (rotation_from_euler_ && SameBits(degrees, local_euler_)) return;
  local_euler_ = degrees;
  // Objects animated in step (a swarm's tails) turn to the same angles one after another:
  // the last conversion is remembered (a pure function of the angles, so the same result).
  World::EulerMemo& memo = GetWorld().euler_memo_;
  if (!memo.valid || !SameBits(memo.degrees, degrees)) {
    const Quat rotation = QuatFromEuler(degrees);
    memo.degrees = degrees;
    memo.rotation = rotation;
    memo.valid = true;
    local_rotation_ = rotation;
  } else {
    local_rotation_ = memo.rotation;
  }
  rotation_from_euler_ = true;
  MarkWorldDirty();
}

void SceneObject::SetLocalRotation(Quat q) {
  // Normalized because mat3_cast and the products in UpdateWorld expect a unit quaternion. There
  // is no comparison with the held value, so each call marks the subtree dirty.
  local_rotation_ = glm::normalize(q);
  local_euler_ = EulerFromQuat(local_rotation_);
  rotation_from_euler_ = false;
  MarkWorldDirty();
}

Mat4 SceneObject::LocalMatrix() const {
  return ComposeLocal(local_position_, local_rotation_, local_scale_);
}

Vec3 SceneObject::Position() const {
  UpdateWorldParts();
  return world_position_;
}

void SceneObject::SetPosition(Vec3 world) {
  if (parent_ == nullptr) {
    SetLocalPosition(world);
  } else {
    // Under an unrotated parent at (10, 0, 0) with scale 2, the world point (14, 0, 0) becomes
    // local (2, 0, 0). The parent's matrix must be invertible, so none of its scales may be zero.
    SetLocalPosition(Vec3(glm::inverse(parent_->LocalToWorld()) * Vec4(world, 1.0f)));
  }
}

Quat SceneObject::Rotation() const {
  UpdateWorldParts();
  return world_rotation_;
}

void SceneObject::SetRotation(Quat world) {
  if (parent_ == nullptr) {
    SetLocalRotation(world);
  } else {
    // Solves world = parent * local for local; the inverse has to stand on the left because
    // quaternion products do not commute.
    SetLocalRotation(glm::inverse(parent_->Rotation()) * world);
  }
}

Vec3 SceneObject::EulerAngles() const {
  return EulerFromQuat(Rotation());
}

void SceneObject::SetEulerAngles(Vec3 degrees) {
  if (parent_ == nullptr) {
    SetLocalEulerAngles(degrees);  // stored as given
  } else {
    // Under a parent the angles pass through a quaternion, so LocalEulerAngles afterwards gives
    // derived angles, not the ones passed in.
    SetRotation(QuatFromEuler(degrees));
  }
}

Vec3 SceneObject::LossyScale() const {
  UpdateWorldParts();
  return world_scale_;
}

Vec3 SceneObject::Forward() const {
  return Rotation() * Vec3(0, 0, 1);
}
Vec3 SceneObject::Right() const {
  return Rotation() * Vec3(1, 0, 0);
}
Vec3 SceneObject::Up() const {
  return Rotation() * Vec3(0, 1, 0);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1.0f));
}

void SceneObject::LookAt(Vec3 target, Vec3 up) {
  const Vec3 direction = target - Position();
  if (glm::length(direction) <= 0.00001f) return;
  const Vec3 forward = glm::normalize(direction);
  Vec3 use_up = up;
  // A view direction parallel to the up vector leaves the sideways axis undefined. Looking
  // straight up with the default up, both are (0, 1, 0) and their cross product is zero, so +z
  // serves as up.
  if (glm::length(glm::cross(forward, use_up)) < 1e-6f) use_up = Vec3(0, 0, 1);
  // +z forward, +y up, +x right.
  SetRotation(glm::quatLookAtLH(forward, use_up));
}

void SceneObject::SetParent(SceneObject* parent, bool keep_world) {
  if (parent == parent_) return;
  // Refuses, without a message, a parent that is this object, lies below it or is dead. This keeps
  // the hierarchy free of cycles, on which every walk up or down it depends.
  if (parent != nullptr && (parent == this || IsAncestorOf(*parent) || !parent->IsAlive())) return;
  World& world = GetWorld();
  // The world placement is read while the old parent is still linked; after the change it would be
  // computed from the new one.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = LossyScale();
  world.RemoveFromParent(this);
  parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(this);
  } else {
    world.roots_.push_back(this);
  }
  world.HierarchyChanged(*this);
  // Marked explicitly because the setters below return without marking when the local value
  // happens to stay the same.
  MarkWorldDirty();
  if (keep_world) {
    SetPosition(position);
    SetRotation(rotation);
    if (parent != nullptr) {
      const Vec3 parent_scale = parent->LossyScale();
      Vec3 local = scale;
      for (int i = 0; i < 3; ++i) {
        // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
        // parent's scale is zero, the world value is kept as the local one instead of dividing by
        // zero.
        if (parent_scale[i] != 0.0f) local[i] = scale[i] / parent_scale[i];
      }
      SetLocalScale(local);
    } else {
      SetLocalScale(scale);
    }
  } else {
    MarkTeleported();
  }
  world.SetActiveRecursive(this);
}

SceneObject* SceneObject::Child(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

size_t SceneObject::SiblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : GetWorld().Roots();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == this) return i;
  }
  // An object missing from the list also gets 0, so the result alone does not prove membership.
  return 0;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (SceneObject* child : children_) {
    if (child->Name() == name) return child;
  }
  return nullptr;
}

SceneObject* SceneObject::FindPath(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "/Gate//Label" finds the same object as "Gate/Label". Each level
    // takes the first child of that name and never goes back to try a namesake.
    if (!part.empty()) {
      current = current->FindChild(part);
      if (current == nullptr) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

bool SceneObject::IsAncestorOf(const SceneObject& other) const {
  // Starts at the parent, so an object is not its own ancestor; SetParent tests that case
  // separately.
  for (const SceneObject* p = other.parent_; p != nullptr; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

std::string SceneObject::PathFrom(const SceneObject* root) const {
  if (this == root) return "";
  std::string path = name_;
  // If root is null or not an ancestor, the walk runs to the top and the path includes the topmost
  // object's name.
  for (const SceneObject* p = parent_; p != nullptr && p != root; p = p->parent_) {
    path = p->name_ + "/" + path;
  }
  return path;
}

// Members that go through the world.

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  World& world = GetWorld();
  // Registered before it is attached, because attaching may already create the component, which by
  // then needs its world, handle and alive flag.
  world.Register(std::move(component));
  world.AttachComponent(this, raw);
  return raw;
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  // Under an inactive ancestor only the own flag changes in effect; ActiveInHierarchy stays false
  // until the ancestors are active too.
  active_self_ = active;
  GetWorld().SetActiveRecursive(this);
}

}  // namespace engine
