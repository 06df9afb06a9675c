#pragma once
#include <optional>
#include <string>

#include "core/game_event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "runs/ghost.h"

class Game;

// Keeps the ghost of the best won run of each level and draws it when the level is played
// again: a faint swarm with its count that follows the recorded run from the start press.
// The ghost has no collider and nothing reads it; it only listens to the game and reads
// its swarm once a step. Ghosts are saved under their own key of the preference store
// (kGhostKeySuffix after the game's name), never in the saved record.
class GhostKeeper final : public engine::Component {
  MS_COMPONENT(GhostKeeper)

  static constexpr std::string_view kGhostKeySuffix = "_GHOSTS";
  static constexpr double kInterval = 0.1;  // seconds between samples
  static constexpr int kShownMembers = 15;  // the most members a ghost draws

  static GhostKeeper* Find(engine::World& world);
  // One per world, on an object of its own kept across scenes.
  static GhostKeeper& Install(engine::World& world);

  // The ghost drawn in the current game, if any (tests).
  engine::SceneObject* ShownGhost() const { return view_.Get(); }
  // The best ghost kept for `key`, as the store holds it now.
  std::optional<runs::Ghost> Kept(const std::string& key) const;

  void on_GameReady(EventPayload para);
  void on_GameStart(EventPayload para);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  std::string StoreKey() const;
  std::string CurrentKey() const;  // the day's date, else the chosen level's ID
  void Keep(const std::string& key, const runs::Ghost& ghost);
  void ShowGhost(Game& game, const runs::Ghost& ghost);
  void MoveGhost(double t);

  engine::Ref<Game> game_;
  std::string key_;
  std::optional<double> started_;
  std::optional<runs::Ghost> recording_;
  std::optional<runs::Ghost> shown_;
  engine::Ref<engine::SceneObject> view_;
};
