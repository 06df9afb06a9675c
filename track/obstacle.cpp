#include "track/obstacle.h"

#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/sperm.h"

void Obstacle::OnTriggerEntry(engine::Collider& other) {
  // No used-up mark and no IsKilled test: the obstacle stays armed. A killed member takes
  // no further entries in the frame, so one reaching two obstacles at once dies once.
  if (Sperm* sperm = other.Owner().GetComponent<Sperm>()) {
    Game::RecordMemberLoss(MemberLoss::Hazard);
    sperm->Kill();
  }
}
