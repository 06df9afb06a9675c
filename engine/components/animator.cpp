#include "engine/components/animator.h"

#include "engine/anim/animator_controller.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Animator::VisitFields(FieldVisitor& v) { v.Field("controller", controller); }

void Animator::SetInteger(const std::string& name, int32_t value) {
  auto it = parameters_.find(name);
  if (it != parameters_.end() && it->second == value) return;
  parameters_[name] = value;
  // A new value starts its clip from the beginning.
  clip_time_ = 0.0f;
  current_clip_.clear();
}

int32_t Animator::GetInteger(const std::string& name) const {
  auto it = parameters_.find(name);
  if (it != parameters_.end()) return it->second;
  return controller && controller->parameter == name ? controller->defaultValue : 0;
}

void Animator::OnUpdate() {
  if (!controller) return;
  const AnimationClip* clip = controller->ClipFor(GetInteger(controller->parameter));
  if (clip == nullptr) return;
  if (current_clip_ != clip->name) {
    current_clip_ = clip->name;
    clip_time_ = 0.0f;
  }
  clip_time_ += GetWorld().FrameTime();
  SceneObject& self = Owner();
  clip->Sample(clip_time_, [&self](const std::string& path, AnimatedProperty property, float value) {
    SceneObject* target = self.FindPath(path);
    if (target == nullptr) return;  // a clip may name parts a template leaves out
    const int axis = AxisOf(property);
    switch (VectorOf(property)) {
      case TransformVector::LocalPosition: {
        Vec3 p = target->LocalPosition();
        p[axis] = value;
        target->SetLocalPosition(p);
        break;
      }
      case TransformVector::LocalEulerAngles: {
        Vec3 e = target->LocalEulerAngles();
        e[axis] = value;
        target->SetLocalEulerAngles(e);
        break;
      }
      case TransformVector::LocalScale: {
        Vec3 s = target->LocalScale();
        s[axis] = value;
        target->SetLocalScale(s);
        break;
      }
    }
  });
}

}  // namespace engine
