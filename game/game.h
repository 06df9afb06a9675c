#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "core/game_event.h"
#include "engine/assets/material.h"
#include "engine/components/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/game_run_time_data.h"

struct LevelData;
struct LevelConfig;
class Runway;
class ShoalSperm;
class Sperm;
class EndlessCell;

// Runs one level from its creation to its result; the component at the root of a level
// scene. At most one game is current (Instance).
class Game final : public engine::Component {
  MS_COMPONENT(Game)

  enum class State : int32_t {
    None = 0,
    Ready = 1,
    Runing = 2,
    Win = 3,
    WaitWin = 4,
    Lose = 5,
    WaitLose = 6
  };

  static constexpr std::string_view kScenePrefix = "Scenes/Morrowseed_";

  // The current game; null once its object has been destroyed.
  static Game* Instance();
  // Destroys the current game and creates the one for the saved level number `lev`.
  // Null (after one log line) when no game can be made: an empty level table, or no
  // scene template that loads with a Game at its root.
  static Game* CreateGame(int lev);
  // Destroys the current game and creates one that plays `entry`, an entry of no table
  // (the day's level). Null (after one log line) when its scene does not load.
  static Game* CreateGameFor(const LevelData& entry);
  static void DestroyGame();
  // The index in `levels` of the entry that saved level `lev` plays: the first whose ID
  // is lev reduced to 1 … N − 1 (the remainder keeps the sign of lev; 0 becomes N − 1).
  // The first entry, after one log line, when the table has fewer than two entries or no
  // entry has that ID; -1 for an empty table.
  static int ChooseLevel(const std::vector<LevelData>& levels, int lev);
  // The same over a loaded table, whose skipped entries still count in N.
  static int ChooseLevel(const LevelConfig& table, int lev);

  State GameState() const { return _gameState; }
  engine::Camera* Camera();
  // The run's counters (the property the design calls GameRunTimeData).
  GameRunTimeData& RunTimeData() { return _runtimeData; }
  const GameRunTimeData& RunTimeData() const { return _runtimeData; }
  // Notes what is taking members from the current game's swarm; nothing without a game.
  static void RecordMemberLoss(MemberLoss cause);
  Runway* GetRunway() const;
  ShoalSperm* GetShoalSperm() const;

  void GameReady(const LevelData& data);
  void StartGame(EventPayload para);
  void GameWaitWin(bool showWinPerform);
  void GameWin();
  void GameWaitLose();
  void GameLose();
  void on_GamePlayerGetDiamonds(EventPayload para);
  void on_GameShoalMoveEndless(EventPayload para);

  // The progress sent every frame: the swarm's z in the game's own space ÷ the runway's
  // length (not clamped; 0 while the runway has no length).
  float Progress() const;

  std::shared_ptr<engine::Material> LevelMat;

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  static void CloseGamingUI();
  void SendChosenToEgg();
  // The win and the loss, on a game's state. A wait that ends after its game was destroyed
  // runs them on the state the game was left in, with no swarm: they touch nothing of the
  // game's scene.
  static void EnterWin(State& state);
  static void EnterLose(State& state, ShoalSperm* shoal);
  // The cell that a wait's completion shares with the game: the game's state, written
  // when the game is destroyed.
  std::shared_ptr<State> StateLeftOnDestroy();

  State _gameState = State::None;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Runway> _runway;
  engine::Ref<ShoalSperm> _shoalSperm;
  GameRunTimeData _runtimeData;
  // The endless finale, from the arrival event until the chosen member reaches the egg.
  engine::Ref<EndlessCell> _endlessCell;
  engine::Ref<Sperm> _chosenSperm;
  std::shared_ptr<State> _stateLeft;  // made by the first wait (StateLeftOnDestroy)
};

// Names of the states, as the trace writes them.
const char* GameStateName(Game::State state);
