#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"

#include "engine/scene/component.h"

namespace engine {

class AnimatorController;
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
  // The clip that the parameters select, looked up again only when a parameter or the
  // controller changes (not every frame).
  const AnimationClip* SelectedClip();

  std::map<std::string, int32_t, std::less<>> parameters_;
  uint32_t parameters_version_ = 0;  // counts the changes of a parameter's value
  const AnimatorController* selected_for_ = nullptr;
  uint32_t selected_at_version_ = 0;
  const AnimationClip* selected_ = nullptr;
  const AnimationClip* current_clip_ = nullptr;  // the clip being played, whose time runs
  std::vector<Ref<SceneObject>> targets_;        // per track of the current clip
  // targets_ resolved (null for a missing one), valid while the world's structure version
  // is `resolved_at_`: no object has been destroyed since, so none of them is dangling.
  std::vector<SceneObject*> resolved_;
  uint64_t resolved_at_ = 0;
  float clip_time_ = 0.0f;
};

}  // namespace engine
