#include "track/obstacle.h"

#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/sperm.h"

void Obstacle::OnTriggerEntry(engine::Collider& other) {
  // No used-up mark and no IsKilled test: a member touching two obstacles at once dies
  // twice over (two effects, two vibrations, one removal).
  if (Sperm* sperm = other.Owner().GetComponent<Sperm>()) {
    Game::RecordMemberLoss(MemberLoss::Hazard);
    sperm->Kill();
  }
}
