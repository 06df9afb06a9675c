#include "engine/components/animator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Animator::VisitFields(FieldVisitor& v) {
  v.Field("controller", controller);
}

const Animator::Parameter& Animator::ParameterAt(size_t index) const {
  return index < kInlineParameters ? inline_parameters_[index]
                                   : more_parameters_[index - kInlineParameters];
}

size_t Animator::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < parameter_count_; ++i) {
    if (ParameterAt(i).name == name) return i;
  }
  return parameter_count_;
}

void Animator::SetInteger(const std::string& name, int32_t value) {
  const size_t index = IndexOf(name);
  if (index < parameter_count_) {
    if (ParameterAt(index).value == value) return;
    if (index < kInlineParameters) {
      inline_parameters_[index].value = value;
    } else {
      more_parameters_[index - kInlineParameters].value = value;
    }
  } else if (parameter_count_ < kInlineParameters) {
    inline_parameters_[parameter_count_++] = Parameter{name, value};
  } else {
    more_parameters_.push_back(Parameter{name, value});
    ++parameter_count_;
  }
  ++parameters_version_;
  // A new value starts its clip from the beginning.
  ForgetClip();
}

int32_t Animator::GetInteger(const std::string& name) const {
  const size_t index = IndexOf(name);
  if (index < parameter_count_) return ParameterAt(index).value;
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

void Animator::ForgetClip() {
  clip_time_ = 0.0f;
  current_clip_ = nullptr;
  binding_count_ = 0;
  more_bindings_.clear();
}

std::span<Animator::Binding> Animator::Bindings() {
  if (binding_count_ <= kInlineBindings) return {inline_bindings_.data(), binding_count_};
  return more_bindings_;
}

void Animator::BindClip(const AnimationClip& clip) {
  SceneObject& self = Owner();
  binding_count_ = clip.tracks.size();
  more_bindings_.clear();
  if (binding_count_ > kInlineBindings) more_bindings_.resize(binding_count_);
  const std::span<Binding> bindings = Bindings();
  for (size_t i = 0; i < binding_count_; ++i) {
    // A clip may name parts a template leaves out.
    bindings[i] = Binding{Ref<SceneObject>(self.FindPath(clip.tracks[i].path)), nullptr};
  }
  resolved_at_ = kNeverResolved;
}

namespace {

// The members of a swarm play the same clips in step, so consecutive animators sample the
// same clip at the same time: the last samples are remembered (by clip and by the exact bits
// of the time) and reused. A curve is a pure function of the time, so a reuse gives exactly
// the values an evaluation would. Entries hold for one frame only: a clip's memory (its
// controller's) is never freed within a frame, so its address names it.
class ClipSampleMemo {
 public:
  static constexpr size_t kMaxTracks = 4;

  // The value of every track of `clip` at `time`, in track order (0 for an empty curve);
  // the clip has at most kMaxTracks tracks.
  const float* Sample(const AnimationClip& clip, float time, uint64_t frame) {
    uint32_t bits = 0;
    std::memcpy(&bits, &time, sizeof(bits));
    for (const Entry& e : entries_) {
      if (e.clip == &clip && e.frame == frame && e.time_bits == bits) return e.values.data();
    }
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.clip = &clip;
    e.frame = frame;
    e.time_bits = bits;
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
      const KeyframeCurve& curve = clip.tracks[i].curve;
      e.values[i] = curve.Empty() ? 0.0f : curve.Evaluate(time);
    }
    return e.values.data();
  }

 private:
  // Animators playing other clips or at other times may come between two in step.
  static constexpr size_t kEntries = 4;
  struct Entry {
    const AnimationClip* clip = nullptr;
    uint64_t frame = 0;
    uint32_t time_bits = 0;
    std::array<float, kMaxTracks> values{};
  };
  std::array<Entry, kEntries> entries_{};
  size_t next_ = 0;  // the entry replaced next
};

// v with one axis replaced, by selects: writing one lane of a vector in memory and reading
// the whole vector back at once stalls the load until the store is done.
Vec3 WithAxis(Vec3 v, int axis, float value) {
  return Vec3(axis == 0 ? value : v.x, axis == 1 ? value : v.y, axis == 2 ? value : v.z);
}

void Apply(SceneObject& target, TransformVector vector, int axis, float value) {
  switch (vector) {
    case TransformVector::LocalPosition:
      target.SetLocalPosition(WithAxis(target.LocalPosition(), axis, value));
      break;
    case TransformVector::LocalEulerAngles:
      target.SetLocalEulerAngles(WithAxis(target.LocalEulerAngles(), axis, value));
      break;
    case TransformVector::LocalScale:
      target.SetLocalScale(WithAxis(target.LocalScale(), axis, value));
      break;
  }
}

}  // namespace

void Animator::OnUpdate() {
  if (!controller) return;
  const AnimationClip* clip = SelectedClip();
  if (clip == nullptr) return;
  if (current_clip_ != clip) {
    current_clip_ = clip;
    clip_time_ = 0.0f;
    BindClip(*clip);
  }
  World& world = GetWorld();
  clip_time_ += world.FrameTime();
  const std::span<Binding> bindings = Bindings();
  // The targets are looked up in the world's table only after the scene's shape changed:
  // in a steady frame the pointers of the last look-up are still the objects.
  if (resolved_at_ != world.StructureVersion()) {
    for (Binding& b : bindings) b.target = b.ref.Get();
    resolved_at_ = world.StructureVersion();
  }
  // The tracks are read from the clip each frame (they are shared by every animator that
  // plays it); a track without a curve or without its object applies nothing.
  const std::vector<AnimationTrack>& tracks = clip->tracks;
  const size_t count = std::min(bindings.size(), tracks.size());
  const float* samples = nullptr;
  if (tracks.size() <= ClipSampleMemo::kMaxTracks) {
    samples = world.State<ClipSampleMemo>().Sample(*clip, clip_time_, world.FrameCount());
  }
  for (size_t i = 0; i < count; ++i) {
    SceneObject* target = bindings[i].target;
    const AnimationTrack& track = tracks[i];
    if (target == nullptr || track.curve.Empty()) continue;
    const float value = samples != nullptr ? samples[i] : track.curve.Evaluate(clip_time_);
    Apply(*target, VectorOf(track.property), AxisOf(track.property), value);
  }
}

}  // namespace engine
