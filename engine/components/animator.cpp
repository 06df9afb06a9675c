#include "engine/components/animator.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/anim/animator_controller.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Animator::VisitFields(FieldVisitor& v) {
  v.Field("controller", controller);
}

void Animator::SetInteger(const std::string& name, int32_t value) {
  auto it = parameters_.find(name);
  if (it != parameters_.end() && it->second == value) return;
  parameters_[name] = value;
  ++parameters_version_;
  // A new value starts its clip from the beginning.
  clip_time_ = 0.0f;
  current_clip_ = nullptr;
  targets_.clear();
  resolved_.clear();
}

int32_t Animator::GetInteger(const std::string& name) const {
  auto it = parameters_.find(name);
  if (it != parameters_.end()) return it->second;
  return controller && controller->parameter == name ? controller->defaultValue : 0;
}

const AnimationClip* Animator::SelectedClip() {
  const AnimatorController* ctrl = controller.get();
  if (ctrl != selected_for_ || parameters_version_ != selected_at_version_) {
    selected_ = ctrl != nullptr ? ctrl->ClipFor(GetInteger(ctrl->parameter)) : nullptr;
    selected_for_ = ctrl;
    selected_at_version_ = parameters_version_;
  }
  return selected_;
}

namespace {

// The members of a swarm play the same clips in step, so consecutive animators evaluate
// the same curve at the same time: the last evaluations are remembered (by curve and by the
// exact bits of the time) and reused. A curve is a pure function of the time, so a reuse
// gives exactly the value an evaluation would. Entries hold for one frame only: a curve's
// memory (its controller's) is never freed within a frame, so its address names it.
struct CurveMemo {
  static constexpr size_t kEntries = 8;
  struct Entry {
    const KeyframeCurve* curve = nullptr;
    uint64_t frame = 0;
    uint32_t time_bits = 0;
    float value = 0.0f;
  };
  std::array<Entry, kEntries> entries{};

  float Evaluate(const KeyframeCurve& curve, float time, uint64_t frame) {
    uint32_t bits = 0;
    std::memcpy(&bits, &time, sizeof(bits));
    Entry& e = entries[(reinterpret_cast<uintptr_t>(&curve) >> 4) % kEntries];
    if (e.curve != &curve || e.frame != frame || e.time_bits != bits) {
      e.curve = &curve;
      e.frame = frame;
      e.time_bits = bits;
      e.value = curve.Evaluate(time);
    }
    return e.value;
  }
};

// v with one axis replaced, by selects: writing one lane of a vector in memory and reading
// the whole vector back at once stalls the load until the store is done.
Vec3 WithAxis(Vec3 v, int axis, float value) {
  return Vec3(axis == 0 ? value : v.x, axis == 1 ? value : v.y, axis == 2 ? value : v.z);
}

}  // namespace

void Animator::OnUpdate() {
  if (!controller) return;
  const AnimationClip* clip = SelectedClip();
  if (clip == nullptr) return;
  SceneObject& self = Owner();
  if (current_clip_ != clip) {
    current_clip_ = clip;
    clip_time_ = 0.0f;
    // The driven objects, one per track, looked up once per clip.
    targets_.clear();
    for (const AnimationTrack& track : clip->tracks)
      targets_.emplace_back(self.FindPath(track.path));
    resolved_at_ = 0;
  }
  World& world = GetWorld();
  clip_time_ += world.FrameTime();
  // The targets are looked up in the world's table only after the scene's shape changed:
  // in a steady frame the pointers of the last look-up are still the objects.
  if (resolved_at_ != world.StructureVersion() || resolved_.size() != targets_.size()) {
    resolved_.resize(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) resolved_[i] = targets_[i].Get();
    resolved_at_ = world.StructureVersion();
  }
  CurveMemo& memo = world.State<CurveMemo>();
  const uint64_t frame = world.FrameCount();
  for (size_t i = 0; i < clip->tracks.size() && i < resolved_.size(); ++i) {
    const AnimationTrack& track = clip->tracks[i];
    SceneObject* target = resolved_[i];
    // A clip may name parts a template leaves out.
    if (target == nullptr || track.curve.Empty()) continue;
    const float value = memo.Evaluate(track.curve, clip_time_, frame);
    const int axis = AxisOf(track.property);
    switch (VectorOf(track.property)) {
      case TransformVector::LocalPosition:
        target->SetLocalPosition(WithAxis(target->LocalPosition(), axis, value));
        break;
      case TransformVector::LocalEulerAngles:
        target->SetLocalEulerAngles(WithAxis(target->LocalEulerAngles(), axis, value));
        break;
      case TransformVector::LocalScale:
        target->SetLocalScale(WithAxis(target->LocalScale(), axis, value));
        break;
    }
  }
}

}  // namespace engine
