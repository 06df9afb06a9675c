#pragma once
// Drawing between simulation steps: the placements of every drawn object (cameras, mesh
// renderers, text labels) at the end of the last two steps, so that a frame shows the
// state `alpha` of the way from the previous step's end (0) to the last one's (1).

#include <cstdint>
#include <vector>

#include "engine/math/vec.h"
#include "engine/scene/world.h"

namespace engine {

class SceneObject;

class RenderInterpolation final : public WorldSystem {
 public:
  // Sized for the world's slot table from the start (see Reserve).
  explicit RenderInterpolation(World& world) : world_(world) { Reserve(); }
  // Created by the first frame that is drawn: a world that is never drawn keeps no poses.
  static RenderInterpolation& Of(World& world) { return world.System<RenderInterpolation>(); }

  // The end of a simulation step: remembers where every drawn object stands.
  void AfterFrame() override;

  // Where to draw `object` at `alpha` (clamped to [0, 1]): its world matrix now when alpha
  // is 1, when it did not move during the last step, when it has no pose from the end of
  // the step before (new, or drawn for the first time) or when it jumped (activation,
  // re-parenting without keeping its placement, SceneObject::MarkTeleported); otherwise its
  // current matrix carried back along the last step's motion: position lerped, rotation
  // slerped, scale lerped.
  Mat4 ModelAt(const SceneObject& object, float alpha) const;
  // The same for a camera's pose.
  void PoseAt(const SceneObject& object, float alpha, Vec3& position, Quat& rotation) const;

  uint64_t Steps() const { return steps_; }

 private:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };
  // Per object slot: the poses at the end of the last two steps it was drawn in.
  struct Snapshot {
    uint32_t generation = 0;  // of the object in the slot
    uint64_t step = 0;        // the step `current` was taken at; 0: never
    uint32_t teleports = 0;   // the object's teleport count then
    bool has_previous = false;
    Pose previous;
    Pose current;
  };

  // The table is by slot, as large as the world's slot table can get before it grows
  // itself: a drawn object new to the table never grows this one in a frame of its own.
  void Reserve();
  void Capture(const SceneObject& object);
  // The pose at the end of the step before the last one, when drawing between may use it.
  const Pose* PreviousPose(const SceneObject& object) const;

  World& world_;
  uint64_t steps_ = 0;
  std::vector<Snapshot> snapshots_;
};

}  // namespace engine
