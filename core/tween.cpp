/*
 * Drives one object's position, scale or angles along a curve, and lets a trigger volume switch
 * such tweens on. Play stops the earlier routine, picks a channel from the mode and space, writes
 * the start value and starts a routine that advances the elapsed time every frame. The channel
 * stays fixed for that play, while the curve, the time scale and the end points are read afresh at
 * each step. The trigger only enables tweens; their own enabling step decides whether they play.
 */
#include "core/tween.h"

#include <exception>
#include <stdexcept>
#include <string>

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
  // Two routines left running would both write the object and both add to _normalTime, so the
  // earlier one goes first, even when the mode then starts nothing.
  if (_runingRoutine) StopRoutine(_runingRoutine);
  // Written as a negation so that NaN is reported too. This only logs; the play still goes ahead.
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
  // The handle may belong to a routine that has already ended, here and in Play, so StopRoutine
  // has to accept such a handle.
  if (_runingRoutine) StopRoutine(_runingRoutine);
}

float Tween::CurveAt(float t) const {
  // Thrown rather than answered with a default value, because the routine's step turns it into a
  // jump to the end value.
  if (Curve.Empty()) throw std::runtime_error("Tween on \"" + Owner().Name() + "\" has no Curve");
  return Curve.Evaluate(t);
}

void Tween::PlayPos() {
  Channel channel = Channel::LocalPosition;
  if (TweenSpoce == Spoce::Local) {
    channel = Channel::LocalPosition;
  } else if (TweenSpoce == Spoce::World) {
    channel = Channel::Position;
  } else {
    // An unknown space leaves the object untouched, but Play has already stopped the earlier
    // routine.
    return;
  }
  Apply(channel, StartPos);
  _runingRoutine = Runing(channel);
}

void Tween::PlayAngle() {
  Channel channel = Channel::LocalAngles;
  if (TweenSpoce == Spoce::Local) {
    channel = Channel::LocalAngles;
  } else if (TweenSpoce == Spoce::World) {
    channel = Channel::Angles;
  } else {
    return;
  }
  // Each angle is interpolated as a number, not as a rotation: no wrapping at 360.
  Apply(channel, StartAngle);
  _runingRoutine = Runing(channel);
}

void Tween::PlayScale() {
  // Always the local scale, whatever TweenSpoce says.
  Apply(Channel::LocalScale, StartScale);
  _runingRoutine = Runing(Channel::LocalScale);
}

void Tween::Apply(Channel channel, Vec3 value) {
  engine::SceneObject& self = Owner();
  switch (channel) {
    case Channel::LocalPosition:
      self.SetLocalPosition(value);
      break;
    case Channel::Position:
      self.SetPosition(value);
      break;
    case Channel::LocalAngles:
      self.SetLocalEulerAngles(value);
      break;
    case Channel::Angles:
      self.SetEulerAngles(value);
      break;
    case Channel::LocalScale:
      self.SetLocalScale(value);
      break;
  }
}

// Both spaces share one pair of fields: the same numbers are read as local or world values
// depending on the channel.
Vec3 Tween::StartOf(Channel channel) const {
  switch (channel) {
    case Channel::LocalPosition:
    case Channel::Position:
      return StartPos;
    case Channel::LocalAngles:
    case Channel::Angles:
      return StartAngle;
    case Channel::LocalScale:
      break;
  }
  return StartScale;
}

Vec3 Tween::EndOf(Channel channel) const {
  switch (channel) {
    case Channel::LocalPosition:
    case Channel::Position:
      return EndPos;
    case Channel::LocalAngles:
    case Channel::Angles:
      return EndAngle;
    case Channel::LocalScale:
      break;
  }
  return EndScale;
}

engine::RoutineHandle Tween::Runing(Channel channel) {
  // The routine belongs to this component and ends with it, so `this` outlives every step.
  // The start and end values are read at each step, as the fields stand then.
  bool first = true;
  return StartRoutine([this, first, channel]() mutable -> RoutineStep {
    if (first) {
      first = false;
      _normalTime = 0.0f;
    }
    // The first step already counts a frame, so a play begins one frame into the curve. With
    // TimeScale 2 and frames of 0.02 s, the second step has 0.04 s elapsed and reads the curve at
    // 0.02.
    _normalTime += GetWorld().FrameTime();
    try {
      const float p = CurveAt(_normalTime / TimeScale);
      Apply(channel, engine::Lerp(StartOf(channel), EndOf(channel), p));
    } catch (const std::exception&) {
      Apply(channel, EndOf(channel));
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
    // Tweens destroyed since the list was filled are skipped.
    if (Tween* tween = ref.Get()) tween->SetEnabled(true);
  }
}
