/*
 * Arms a collider for one hit: the first living Sperm to enter turns the collider off, starts the
 * swing and is killed, in that order. Timers do the moving, and their callbacks go through Ref
 * handles that they test before use, since the object may be gone when they run.
 */
#include "track/tentacle.h"

#include "core/mono_timer.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/sperm.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

void Tentacle::VisitFields(engine::FieldVisitor& v) {
  v.Field("Animator", Animator);
  v.Field("Collider", Collider);
}

void Tentacle::OnCreate() {
  if (!Collider) engine::Log("Tentacle on \"" + Owner().Name() + "\": Collider is not set");
  // Held still until the timer below ends, so that tentacles created together do not move in step.
  if (engine::Animator* animator = Animator.Get()) animator->SetEnabled(false);
  Ref<engine::Animator> animator = Animator;
  MonoTimer::Start(
      engine::RandomFloat(0.0f, 1.0f), nullptr,
      [animator] {
        if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
      },
      &Owner());
}

void Tentacle::OnTriggerEntry(engine::Collider& other) {
  engine::BoxCollider* volume = Collider.Get();
  if (volume == nullptr || !volume->Enabled()) return;
  Sperm* sperm = other.Owner().GetComponent<Sperm>();
  if (sperm == nullptr || sperm->IsKilled()) return;
  volume->SetEnabled(false);  // strikes once

  Ref<SceneObject> arm(&Owner());
  const Vec3 start = Owner().LocalEulerAngles();
  const Vec3 swing(0.0f, 0.0f, kSwingDegrees);
  MonoTimer::Start(
      kSwingSeconds,
      [arm, start, swing](float p) {
        // At p = 0.25 the arm stands 55 x 0.75 = 41.25 degrees past start; the end callback sets
        // the full 55.
        if (SceneObject* o = arm.Get()) o->SetLocalEulerAngles(start + swing * (1.0f - p));
      },
      [arm, start, swing] {
        if (SceneObject* o = arm.Get()) o->SetLocalEulerAngles(start + swing);
      },
      arm);
  Game::RecordMemberLoss(MemberLoss::Hazard);
  sperm->Kill();
}
