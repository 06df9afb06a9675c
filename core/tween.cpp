#include "core/tween.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using engine::RoutineStep;
using engine::Vec3;

void Tween::VisitFields(engine::FieldVisitor& v) {
  v.Field("Curve", Curve);
  v.Field("TweenMode", TweenMode);
  v.Field("TweenSpoce", TweenSpoce);
  v.Field("PlayOnEnable", PlayOnEnable);
  v.Field("TimeScale", TimeScale);
  v.Field("StartPos", StartPos);
  v.Field("EndPos", EndPos);
  v.Field("StartScale", StartScale);
  v.Field("EndScale", EndScale);
  v.Field("StartAngle", StartAngle);
  v.Field("EndAngle", EndAngle);
}

void Tween::OnEnable() {
  if (PlayOnEnable) Play();
}

void Tween::Play() {
  if (_runingRoutine) StopRoutine(_runingRoutine);
  if (!(TimeScale > 0.0f)) {
    engine::Log("Tween on \"" + Owner().Name() + "\": TimeScale " + std::to_string(TimeScale) +
                " is not greater than 0");
  }
  switch (TweenMode) {
    case Mode::Position:
      PlayPos();
      break;
    case Mode::Scale:
      PlayScale();
      break;
    case Mode::EulerAngles:
      PlayAngle();
      break;
    default:
      break;  // None (or an unknown value) only stops
  }
}

void Tween::Stop() {
  if (_runingRoutine) StopRoutine(_runingRoutine);
}

float Tween::CurveAt(float t) const {
  if (Curve.Empty()) throw std::runtime_error("Tween on \"" + Owner().Name() + "\" has no Curve");
  return Curve.Evaluate(t);
}

void Tween::PlayPos() {
  engine::SceneObject& self = Owner();
  std::function<void(Vec3)> apply;
  if (TweenSpoce == Spoce::Local) {
    apply = [&self](Vec3 p) { self.SetLocalPosition(p); };
  } else if (TweenSpoce == Spoce::World) {
    apply = [&self](Vec3 p) { self.SetPosition(p); };
  } else {
    return;
  }
  apply(StartPos);
  _runingRoutine =
      Runing([this, apply](float p) { apply(engine::Lerp(StartPos, EndPos, CurveAt(p))); },
             [this, apply] { apply(EndPos); });
}

void Tween::PlayAngle() {
  engine::SceneObject& self = Owner();
  std::function<void(Vec3)> apply;
  if (TweenSpoce == Spoce::Local) {
    apply = [&self](Vec3 a) { self.SetLocalEulerAngles(a); };
  } else if (TweenSpoce == Spoce::World) {
    apply = [&self](Vec3 a) { self.SetEulerAngles(a); };
  } else {
    return;
  }
  // Each angle is interpolated as a number, not as a rotation: no wrapping at 360.
  apply(StartAngle);
  _runingRoutine =
      Runing([this, apply](float p) { apply(engine::Lerp(StartAngle, EndAngle, CurveAt(p))); },
             [this, apply] { apply(EndAngle); });
}

void Tween::PlayScale() {
  // Always the local scale, whatever TweenSpoce says.
  engine::SceneObject& self = Owner();
  self.SetLocalScale(StartScale);
  _runingRoutine =
      Runing([this, &self](
                 float p) { self.SetLocalScale(engine::Lerp(StartScale, EndScale, CurveAt(p))); },
             [this, &self] { self.SetLocalScale(EndScale); });
}

engine::RoutineHandle Tween::Runing(std::function<void(float)> update,
                                    std::function<void()> complate) {
  // The routine belongs to this component and ends with it, so `this` and the object
  // captured by the callbacks outlive every step.
  bool first = true;
  return StartRoutine([this, first, update = std::move(update),
                       complate = std::move(complate)]() mutable -> RoutineStep {
    if (first) {
      first = false;
      _normalTime = 0.0f;
    }
    _normalTime += GetWorld().FrameTime();
    try {
      update(_normalTime / TimeScale);
    } catch (const std::exception&) {
      if (complate) complate();
      return RoutineStep::Finish();
    }
    return RoutineStep::NextFrame();
  });
}

void TweenTrigger::VisitFields(engine::FieldVisitor& v) {
  v.Field("Tweens", Tweens);
}

void TweenTrigger::OnTriggerEntry(engine::Collider& /*other*/) {
  // Switching a tween on may run its play, which may change the scene; the list is ours.
  const std::vector<engine::Ref<Tween>> tweens = Tweens;
  for (const engine::Ref<Tween>& ref : tweens) {
    if (Tween* tween = ref.Get()) tween->SetEnabled(true);
  }
}
