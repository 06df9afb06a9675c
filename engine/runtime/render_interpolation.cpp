/*
 * Keeps the world poses of drawn objects from the last two simulation steps and blends them into
 * the placement to draw. AfterFrame advances the step counter and captures each listed component's
 * owner into a table indexed by handle slot. ModelAt and PoseAt then ask PreviousPose for a usable
 * older pose, and fall back to the object's present placement when there is none.
 */
#include "engine/runtime/render_interpolation.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/text_label.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

// Compares bits, not values: 0 and -0 count as different, which merely sends the caller through
// the blend.
bool SamePose(Vec3 pa, Quat ra, Vec3 sa, Vec3 pb, Quat rb, Vec3 sb) {
  return std::memcmp(&pa, &pb, sizeof(Vec3)) == 0 && std::memcmp(&ra, &rb, sizeof(Quat)) == 0 &&
         std::memcmp(&sa, &sb, sizeof(Vec3)) == 0;
}

}  // namespace

void RenderInterpolation::AfterFrame() {
  ++steps_;
  Reserve();
  for (const ComponentListId id : {Camera::List(), MeshRenderer::List(), TextLabel::List()}) {
    for (const Component* c : world_.ListInSceneOrder(id)) Capture(c->Owner());
  }
}

void RenderInterpolation::Reserve() {
  if (snapshots_.size() < world_.SlotCapacity()) snapshots_.resize(world_.SlotCapacity());
}

void RenderInterpolation::Capture(const SceneObject& object) {
  const Handle handle = object.GetHandle();
  if (handle.slot >= snapshots_.size()) snapshots_.resize(handle.slot + 1);
  Snapshot& s = snapshots_[handle.slot];
  // A second capture in the same step would copy current over previous and lose the motion.
  if (s.generation == handle.generation && s.step == steps_) return;  // two drawn components
  // Must be worked out before the fields below are overwritten. A snapshot from step 7 serves as
  // previous at step 8, but not at step 9 if the object was not drawn in between.
  s.has_previous = s.generation == handle.generation && s.step + 1 == steps_ &&
                   s.teleports == object.TeleportCount();
  if (s.has_previous) s.previous = s.current;
  s.current = Pose{object.Position(), object.Rotation(), object.LossyScale()};
  s.generation = handle.generation;
  s.step = steps_;
  s.teleports = object.TeleportCount();
}

// The pointer goes into snapshots_, so it holds only until the table next grows.
const RenderInterpolation::Pose* RenderInterpolation::PreviousPose(
    const SceneObject& object) const {
  const Handle handle = object.GetHandle();
  if (handle.slot >= snapshots_.size()) return nullptr;
  const Snapshot& s = snapshots_[handle.slot];
  // Taken at the last step, with the one before it, and no jump since.
  if (s.generation != handle.generation || s.step != steps_ || !s.has_previous ||
      s.teleports != object.TeleportCount()) {
    return nullptr;
  }
  return &s.previous;
}

Mat4 RenderInterpolation::ModelAt(const SceneObject& object, float alpha) const {
  const Mat4& now = object.LocalToWorld();
  // Written as a negation so that a NaN alpha also gives the current matrix.
  if (!(alpha < 1.0f)) return now;
  const Pose* previous = PreviousPose(object);
  if (previous == nullptr) return now;
  const Vec3 position = object.Position();
  const Quat rotation = object.Rotation();
  const Vec3 scale = object.LossyScale();
  if (SamePose(previous->position, previous->rotation, previous->scale, position, rotation,
               scale)) {
    return now;  // still: exactly the matrix of the step
  }
  const float t = std::max(alpha, 0.0f);
  const Vec3 drawn_position = glm::mix(previous->position, position, t);
  const Quat drawn_rotation = glm::slerp(previous->rotation, rotation, t);
  Vec3 scale_ratio(1.0f);
  for (int i = 0; i < 3; ++i) {
    // With scale 2 before, 4 now and t = 0.5 the ratio is 3 / 4 = 0.75. An axis whose scale is
    // zero now keeps ratio 1, avoiding a division by zero.
    if (scale[i] != 0.0f) scale_ratio[i] = glm::mix(previous->scale[i], scale[i], t) / scale[i];
  }
  // The current matrix (with whatever a parent's scale and turn make of it) moved rigidly
  // from the current pose to the drawn one, and scaled in its own axes: at t = 1 nothing
  // changes, so the motion joins the step's matrix without a jump.
  const Mat4 back = glm::translate(Mat4(1.0f), drawn_position) *
                    glm::mat4_cast(drawn_rotation * glm::inverse(rotation)) *
                    glm::translate(Mat4(1.0f), -position);
  // Applied right to left: own-axis scale, current matrix, then the rigid move. From x = 0 to x =
  // 10 at t = 0.25, that move shifts the object by -7.5, to 2.5.
  return back * now * glm::scale(Mat4(1.0f), scale_ratio);
}

void RenderInterpolation::PoseAt(const SceneObject& object, float alpha, Vec3& position,
                                 Quat& rotation) const {
  // Set first, so each early return below leaves the current pose in the outputs.
  position = object.Position();
  rotation = object.Rotation();
  if (!(alpha < 1.0f)) return;
  const Pose* previous = PreviousPose(object);
  if (previous == nullptr || SamePose(previous->position, previous->rotation, Vec3(1.0f), position,
                                      rotation, Vec3(1.0f))) {
    return;
  }
  const float t = std::max(alpha, 0.0f);
  position = glm::mix(previous->position, position, t);
  rotation = glm::slerp(previous->rotation, rotation, t);
}

}  // namespace engine
