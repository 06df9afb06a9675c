#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class AnimatorController;
class SceneObject;
struct AnimationClip;

// Plays authored clips on its object and its children. Integer parameters select the
// clip ("Ani" 0, 1, 2 …, as the controller maps them). Switched off, it holds the pose
// it last applied.
class Animator final : public Component {
  MS_COMPONENT(Animator)
  std::shared_ptr<AnimatorController> controller;

  void SetInteger(const std::string& name, int32_t value);
  int32_t GetInteger(const std::string& name) const;

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnUpdate() override;

 private:
  // The object one track of the current clip drives, looked up once when the clip starts.
  struct Binding {
    Ref<SceneObject> ref;           // kept across frames
    SceneObject* target = nullptr;  // ref as resolved at resolved_at_, or null
  };
  // Clips of up to this many tracks keep their bindings inside the animator: no storage
  // of its own to allocate or to fetch from elsewhere in memory every frame.
  static constexpr size_t kInlineBindings = 4;

  // The clip that the parameters select, looked up again only when a parameter or the
  // controller changes (not every frame).
  const AnimationClip* SelectedClip();
  void BindClip(const AnimationClip& clip);
  std::span<Binding> Bindings();
  void ForgetClip();

  // Every frame reads the fields from controller down to inline_bindings_: they are kept
  // together, in as few cache lines as the animator's size allows.
  uint32_t parameters_version_ = 0;  // counts the changes of a parameter's value
  uint32_t selected_at_version_ = 0;
  const AnimatorController* selected_for_ = nullptr;
  const AnimationClip* selected_ = nullptr;
  const AnimationClip* current_clip_ = nullptr;  // the clip being played, whose time runs
  float clip_time_ = 0.0f;
  // The bindings' targets are valid while the world's structure version is resolved_at_:
  // no object has been destroyed since, so none of them is dangling.
  static constexpr uint64_t kNeverResolved = ~uint64_t{0};
  uint64_t resolved_at_ = kNeverResolved;
  // One binding per track of current_clip_: the first binding_count_ of inline_bindings_,
  // or all of more_bindings_ for a longer clip.
  size_t binding_count_ = 0;
  std::array<Binding, kInlineBindings> inline_bindings_{};
  std::vector<Binding> more_bindings_;
  // The parameters set so far. An animator has one or two: those live inside it, so that
  // setting one allocates nothing (for a name short enough to be held in place).
  struct Parameter {
    std::string name;
    int32_t value = 0;
  };
  static constexpr size_t kInlineParameters = 2;
  // The index of the parameter of that name; parameter_count_ when it was never set.
  size_t IndexOf(std::string_view name) const;
  const Parameter& ParameterAt(size_t index) const;
  size_t parameter_count_ = 0;  // in inline_parameters_, then in more_parameters_
  std::array<Parameter, kInlineParameters> inline_parameters_{};
  std::vector<Parameter> more_parameters_;
};

}  // namespace engine
