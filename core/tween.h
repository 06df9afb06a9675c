#pragma once
#include <cstdint>
#include <vector>

#include "engine/anim/keyframe_curve.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// Moves, scales or turns its own object from a start to an end value along an authored
// curve. It has no end: past the curve's last key the curve's own wrap decides (hold,
// repeat, swing), and the tween runs until stopped. Plays when enabled.
class Tween : public engine::Component {
  MS_COMPONENT(Tween)

  enum class Mode : int32_t { None = 0, Position = 1, Scale = 2, EulerAngles = 3 };
  enum class Spoce : int32_t { World = 0, Local = 1 };

  engine::KeyframeCurve Curve;
  Mode TweenMode = Mode::None;
  Spoce TweenSpoce = Spoce::Local;
  bool PlayOnEnable = true;
  float TimeScale = 1.0f;  // seconds of play per curve-time unit; expected > 0
  engine::Vec3 StartPos{0.0f}, EndPos{0.0f};
  engine::Vec3 StartScale{1.0f}, EndScale{1.0f};
  engine::Vec3 StartAngle{0.0f}, EndAngle{0.0f};

  // Stops the running routine, puts the object at the start value and, in the same call,
  // at the value for the current frame time. Mode None only stops.
  void Play();
  // Freezes the object where it is; the elapsed time and the handle stay as they are.
  void Stop();
  // Seconds since the last play began (not divided by TimeScale).
  float NormalTime() const { return _normalTime; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void PlayPos();
  void PlayScale();
  void PlayAngle();
  // What a play moves, fixed when it starts.
  enum class Channel : uint8_t { LocalPosition, Position, LocalAngles, Angles, LocalScale };
  // Steps once inside this call and once per frame after it, with no end of its own: each
  // step puts `channel` at the curve's value between the start and the end. A failing
  // step (the one failure is a missing curve) puts it at the end value and ends it. The
  // routine holds no more than fits std::function's own buffer: a play allocates nothing.
  engine::RoutineHandle Runing(Channel channel);

 private:
  void Apply(Channel channel, engine::Vec3 value);
  engine::Vec3 StartOf(Channel channel) const;
  engine::Vec3 EndOf(Channel channel) const;
  // The curve's value at `t`; throws when there is no curve.
  float CurveAt(float t) const;

  float _normalTime = 0.0f;
  engine::RoutineHandle _runingRoutine;  // the routine of the last play; never cleared
};

// Switches on a set of tweens when any collider enters its trigger volume. A tween that
// is on already is left alone (it does not restart).
class TweenTrigger final : public engine::Component {
  MS_COMPONENT(TweenTrigger)
  std::vector<engine::Ref<Tween>> Tweens;
  void OnTriggerEntry(engine::Collider& other) override;
  void VisitFields(engine::FieldVisitor& v) override;
};
