/*
 * Builds frame hooks that wrap one another: QaFrameHook makes the bot's hook if asked for and
 * hands it to HoldSwarm, whose hook first corrects the member count and then calls the inner one,
 * so the bot steers a swarm already brought to its held size.
 */
#include "tools/held_swarm.h"

#include <algorithm>
#include <utility>

#include "app/app_options.h"
#include "engine/scene/world.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "tools/bot.h"

std::function<void(engine::World&)> HoldSwarm(int members,
                                              std::function<void(engine::World&)> then) {
  const int held = std::clamp(members, 1, ShoalSperm::kMaxMembers);
  return [held, then = std::move(then)](engine::World& world) {
    Game* game = Game::Instance();
    ShoalSperm* swarm = game != nullptr && game->GameState() == Game::State::Runing
                            ? game->GetShoalSperm()
                            : nullptr;
    if (swarm != nullptr) {
      while (swarm->SpermCount() < held) {
        const int before = swarm->SpermCount();
        swarm->AddSperm();
        if (swarm->SpermCount() == before) break;  // full, or the template is broken (logged)
      }
      while (swarm->SpermCount() > held) swarm->RemoveSperm(swarm->Sperms().back().Get());
    }
    // Outside the swarm check, so the inner hook still gets its turn while no level runs, when the
    // bot has to press start.
    if (then) then(world);
  };
}

std::function<void(engine::World&)> QaFrameHook(const AppOptions& options) {
  std::function<void(engine::World&)> hook;
  if (options.bot) hook = MakeBotHook();
  if (options.hold_members > 0) hook = HoldSwarm(options.hold_members, std::move(hook));
  return hook;
}
