#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"

#include "engine/scene/component.h"

namespace engine {

class AnimatorController;

// Plays authored clips on its object and its children. Integer parameters select the
// clip ("Ani" 0, 1, 2 …, as the controller maps them). Switched off, it holds the pose
// it last applied.
class Animator final : public Component {
  MS_COMPONENT(Animator)
  std::shared_ptr<AnimatorController> controller;

  void SetInteger(const std::string& name, int32_t value);
  int32_t GetInteger(const std::string& name) const;
  // Seconds into the current clip.
  float ClipTime() const { return clip_time_; }

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnUpdate() override;

 private:
  std::map<std::string, int32_t, std::less<>> parameters_;
  std::string current_clip_;
  std::vector<Ref<SceneObject>> targets_;  // per track of the current clip
  float clip_time_ = 0.0f;
};

}  // namespace engine
