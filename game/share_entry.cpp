/*
 * Holds the two callbacks for sharing a run in the current world's state; sharing needs both set
 * and can_share to agree.
 */
#include "game/share_entry.h"

#include "engine/scene/world.h"

namespace {
struct ShareEntry {
  std::function<bool()> can_share;
  std::function<std::string()> share;
};
}  // namespace

void SetRunSharer(std::function<bool()> can_share, std::function<std::string()> share) {
  ShareEntry& entry = engine::World::Current().State<ShareEntry>();
  entry.can_share = std::move(can_share);
  entry.share = std::move(share);
}

bool RunSharable() {
  const ShareEntry& entry = engine::World::Current().State<ShareEntry>();
  return entry.can_share && entry.share && entry.can_share();
}

std::string ShareRun() {
  if (!RunSharable()) return "Nothing to share";
  // A copy, so the running callback survives even if it replaces the sharer through SetRunSharer.
  const std::function<std::string()> share = engine::World::Current().State<ShareEntry>().share;
  return share();
}
