#include "swarm/sperm.h"

#include <string>

#include "device/sound_cues.h"
#include "device/vibrator.h"
#include "effects/effect.h"
#include "engine/debug/debug_draw.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "swarm/shoal_sperm.h"

using engine::Ref;
using engine::RoutineStep;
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

bool Sperm::IsMoving() const {
  return _motion && IsAlive() && GetWorld().IsRoutineRunning(_motion);
}

void Sperm::StepMotion() {
  if (!_targetLocalPos) return;
  const Vec3 target = *_targetLocalPos;
  _targetLocalPos.reset();
  // Ends the motion under way without its completion.
  if (_motion) StopRoutine(_motion);
  _motion = {};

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

  _moveStart = start;
  _moveDelta = delta;
  _moveTarget = target;
  _moveSeconds = distance / _speed;
  _moveLeft = _moveSeconds;
  _moveFirstStep = true;
  // The first step runs inside this call. A motion is started only here, after the
  // previous one was stopped: a step of an earlier motion never runs again.
  const engine::RoutineHandle handle = StartRoutine([this] { return MoveStep(); });
  if (GetWorld().IsRoutineRunning(handle)) _motion = handle;
}

RoutineStep Sperm::MoveStep() {
  if (!_moveFirstStep && _moveLeft <= 0.0f) {
    // The routine ends with this step whatever the completion does (it may start a new
    // motion's request, kill the member or deactivate it).
    CompleteMove();
    return RoutineStep::Finish();
  }
  _moveFirstStep = false;
  _moveLeft -= GetWorld().FrameTime();
  if (_moveLeft <= 0.0f) _moveLeft = 0.0f;
  const float p = _moveSeconds > 0.0f ? _moveLeft / _moveSeconds : 0.0f;
  Owner().SetLocalPosition(_moveStart + _moveDelta * (1.0f - p));
  return RoutineStep::NextFrame();
}

void Sperm::CompleteMove() {
  Owner().SetLocalPosition(_moveTarget);
  // Moved out before the call: a callback that sets a new OnMoveComplete has it cleared
  // as well.
  std::function<void()> callback = std::move(OnMoveComplete);
  OnMoveComplete = nullptr;
  Ref<Sperm> weak(this);
  if (callback) callback();
  if (Sperm* still = weak.Get()) still->OnMoveComplete = nullptr;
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
  // Asked by every member in every frame: the world's inline look-up, which finds no state
  // in a world that never switched drawing on (DebugDraw::Of would make one, switched off).
  const engine::DebugDraw* debug = GetWorld().FindState<engine::DebugDraw>();
  if (debug == nullptr || !debug->enabled) return;
  engine::DebugDraw::WireSphere(Owner().Position(), RADIUS, engine::ColorRGBA{0, 1, 0, 1});
}
