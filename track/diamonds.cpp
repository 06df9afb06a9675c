/*
 * Spins a pickup and, when an object with a Sperm touches it, switches it off and announces that
 * by event, vibration, sound and effect.
 */
#include "track/diamonds.h"

#include "core/game_event.h"
#include "device/sound_cues.h"
#include "device/vibrator.h"
#include "effects/effect.h"
#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "swarm/sperm.h"

namespace {
constexpr float kEffectSeconds = 2.0f;
}  // namespace

void Diamonds::OnUpdate() {
  // About its own vertical axis, whatever its tilt.
  engine::SceneObject& self = Owner();
  const float degrees = GetWorld().FrameTime() * kDegreesPerSecond;
  self.SetLocalRotation(self.LocalRotation() *
                        glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0)));
}

void Diamonds::OnTriggerEntry(engine::Collider& other) {
  engine::SceneObject& self = Owner();
  if (!self.ActiveInHierarchy()) return;  // taken already
  if (other.Owner().GetComponent<Sperm>() == nullptr) return;
  // Switched off before the dispatch, so listeners see it as taken and a second member's entry
  // stops at the check above.
  self.SetActive(false);
  GameEvent<GEvent>::Dispatch(GEvent::GamePlayerGetDiamonds,
                              EventPayload(engine::Ref<Diamonds>(this)));
  Vibrator::Instance().Vibrate(Vibration::MEDIUM);
  PlayCue(SoundCue::Diamond);
  // The null parent puts the effect at the scene root, where the deactivated diamond cannot hide
  // it.
  Effect::Play(Effect::Types::effect_diamond, self.Position(), kEffectSeconds, nullptr);
}
