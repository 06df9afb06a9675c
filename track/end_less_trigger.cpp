#include "track/end_less_trigger.h"

#include <optional>

#include "device/sound_cues.h"
#include "engine/platform/log.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/sperm.h"
#include "track/decimal_int.h"

void EndLessTrigger::OnCreate() {
  _collider = Owner().GetComponent<engine::BoxCollider>();
  if (!_collider) {
    engine::Log("EndLessTrigger on \"" + Owner().Name() + "\": no BoxCollider on its object");
  }
}

void EndLessTrigger::OnTriggerEntry(engine::Collider& other) {
  engine::BoxCollider* volume = _collider.Get();
  if (volume == nullptr || !volume->Enabled()) return;
  if (other.Owner().GetComponent<Sperm>() == nullptr) return;
  const std::optional<int32_t> position = ParseDecimalInt32(Owner().Name());
  if (!position) return;  // stays armed: every later member fails the same way
  Game* game = Game::Instance();
  if (game == nullptr) return;  // no run to record it in
  game->RunTimeData().EndLessPos = *position;
  volume->SetEnabled(false);  // each marker counts once
  PlayCue(SoundCue::EndlessMarker);
}
