#include "track/egg.h"

#include "device/sound_cues.h"
#include "effects/effect.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "swarm/sperm.h"

namespace {
constexpr float kBubbleSeconds = 2.0f;
}  // namespace

void Egg::VisitFields(engine::FieldVisitor& v) {
  v.Field("Collider", Collider);
}

void Egg::OnCollisionEntry(const engine::Collision& collision) {
  const engine::Body* body = collision.body.Get();
  if (body == nullptr) return;
  const Sperm* sperm = body->Owner().GetComponent<Sperm>();
  engine::SphereCollider* solid = Collider.Get();
  if (sperm == nullptr || solid == nullptr || !solid->Enabled()) return;
  solid->SetEnabled(false);  // the member passes into the egg
  PlayCue(SoundCue::Egg);
  // Solid contacts carry their points; without one the member's own position serves.
  const engine::Vec3 at =
      collision.contacts.empty() ? body->Owner().Position() : collision.contacts.front();
  Effect::Play(Effect::Types::effcet_bubble, at, kBubbleSeconds, nullptr);
}
