#include "swarm/sperm.h"

#include <string>

#include "device/sound_cues.h"
#include "device/vibrator.h"
#include "engine/debug/debug_draw.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "swarm/shoal_sperm.h"
#include "track/effect.h"

using engine::Ref;
using engine::Vec3;

void Sperm::VisitFields(engine::FieldVisitor& v) {
  v.Field("Animator", Animator);
  v.Field("Rigidbody", Rigidbody);
  v.Field("TailRenderer", TailRenderer);
  v.Field("Speed", _speed);
}

void Sperm::SetTargetLocalPos(Vec3 localPos) {
  _targetLocalPos = localPos;
}

void Sperm::SetAni(int value) {
  if (engine::Animator* animator = Animator.Get()) animator->SetInteger("Ani", value);
}

void Sperm::OnLateUpdate() {
  StepMotion();
  DrawDebug();
}

void Sperm::StepMotion() {
  if (!_targetLocalPos) return;
  const Vec3 target = *_targetLocalPos;
  _targetLocalPos.reset();
  // Ends the motion under way without its completion.
  if (MonoTimer* running = _timer.Get()) running->Destroy();
  _timer.Reset();

  engine::SceneObject& self = Owner();
  const Vec3 start = self.LocalPosition();
  const Vec3 delta = target - start;
  const float distance = glm::length(delta);
  // OnMoveComplete stays pending here: the next motion that completes calls it.
  if (distance < kMinMoveDistance) return;
  if (!(_speed > 0.0f)) {
    engine::Log("Sperm on \"" + self.Name() + "\": speed must be positive to swim, got " +
                std::to_string(_speed));
    return;
  }

  Ref<Sperm> weak(this);
  Ref<engine::SceneObject> object(&self);
  _timer = MonoTimer::Start(
      distance / _speed,
      [object, start, delta](float p) {
        if (engine::SceneObject* o = object.Get()) o->SetLocalPosition(start + delta * (1.0f - p));
      },
      [weak, target] {
        Sperm* sperm = weak.Get();
        if (sperm == nullptr) return;
        sperm->Owner().SetLocalPosition(target);
        // A copy: the callback may set a new OnMoveComplete, which is cleared as well.
        std::function<void()> callback = sperm->OnMoveComplete;
        if (callback) callback();
        if (Sperm* still = weak.Get()) still->OnMoveComplete = nullptr;
      },
      object);
}

void Sperm::DoScale() {
  engine::SceneObject& self = Owner();
  self.SetLocalScale(Vec3(kScaleInStart));
  Ref<engine::SceneObject> object(&self);
  // Not kept in _timer: motions never cancel the scale-in.
  MonoTimer::Start(
      kScaleInSeconds,
      [object](float p) {
        if (engine::SceneObject* o = object.Get()) {
          o->SetLocalScale(Vec3(1.0f) * (kScaleInStart + (1.0f - p) * (1.0f - kScaleInStart)));
        }
      },
      [object] {
        if (engine::SceneObject* o = object.Get()) o->SetLocalScale(Vec3(1.0f));
      },
      object);
}

void Sperm::Kill() {
  _isKilled = true;
  const engine::Animator* animator = Animator.Get();
  const Vec3 at = animator != nullptr ? animator->Owner().Position() : Owner().Position();
  // A missing effect template is logged by Play; the death goes on without it.
  Effect::Play(Effect::Types::effect_die, at, kDieEffectSeconds, nullptr);
  if (ShoalSperm* shoal = Shoal.Get()) shoal->RemoveSperm(this);
  Vibrator::Instance().Vibrate(kDieVibrationMs);
  PlayCue(SoundCue::MemberLost);
}

void Sperm::DrawDebug() const {
  if (!engine::DebugDraw::Of(GetWorld()).enabled) return;
  engine::DebugDraw::WireSphere(Owner().Position(), RADIUS, engine::ColorRGBA{0, 1, 0, 1});
}
