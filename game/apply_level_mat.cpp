#include "game/apply_level_mat.h"

#include "engine/components/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"

void ApplyLevelMat::OnStart() {
  // Without a renderer or a current game there is nothing to colour.
  auto* renderer = Owner().GetComponent<engine::MeshRenderer>();
  Game* game = Game::Instance();
  if (renderer == nullptr || game == nullptr || !game->LevelMat) return;
  renderer->SetSharedMaterial(game->LevelMat);
}
