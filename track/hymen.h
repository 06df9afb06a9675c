#pragma once
#include <cstdint>
#include <vector>

#include "core/mono_timer.h"
#include "engine/components/animator.h"
#include "engine/components/text_label.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class ShoalSperm;
class Sperm;

// A barrier that costs the swarm `Num` members. The first member's entry takes the swarm
// over: it stops, draws together, is carried to `Anchor` and held there while its oldest
// members die one by one; one second after the arrival the barrier breaks and lets the
// survivors go, unless the swarm ran out first. It acts once.
class Hymen final : public engine::Component {
  MS_COMPONENT(Hymen)

  int32_t Num = 5;
  engine::Ref<engine::SceneObject> Anchor;
  engine::Ref<engine::SceneObject> RushPoint;
  engine::Ref<engine::Animator> Animator;
  engine::Ref<engine::SceneObject> BorkenObj;
  engine::Ref<engine::TextLabel> Text;

  bool Processing() const { return _processing; }

  void OnTriggerEntry(engine::Collider& other) override;
  void VisitFields(engine::FieldVisitor& v) override;

  // The swarm is carried at this speed, and its members draw together at it.
  static constexpr float kRushSpeed = 5.0f;
  static constexpr float kBreakDelay = 1.0f;
  // All kills happen within this share of the break delay.
  static constexpr float kKillSpan = 0.95f;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Rush(float p);
  void Arrive();
  void KillMember(const engine::Ref<Sperm>& member);
  void Break();

  bool _processing = false;
  // One activation's state, for the timers' callbacks.
  engine::Ref<ShoalSperm> _shoal;
  engine::Vec3 _anchorStart{0.0f};
  float _startZ = 0.0f;
  float _zDistance = 0.0f;
  // The members when the swarm entered; written then only, since the kill timers name
  // their members by place in it.
  std::vector<engine::Ref<Sperm>> _sperms;
  engine::Ref<MonoTimer> _breakTimer;
};
