#pragma once
#include <memory>

#include "core/game_event.h"
#include "engine/assets/material.h"
#include "engine/components/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/game_run_time_data.h"

struct LevelData;
class Runway;
class ShoalSperm;
class Sperm;
class EndlessCell;

// Runs one level from its creation to its result; the component at the root of a level
// scene. At most one game is current (Instance).
class Game final : public engine::Component {
  MS_COMPONENT(Game)

  enum class State : int32_t { None = 0, Ready = 1, Runing = 2, Win = 3, WaitWin = 4, Lose = 5, WaitLose = 6 };

  static Game* Instance();
  // Destroys the current game and creates the one for the saved level number `lev`.
  static Game* CreateGame(int lev);
  static void DestroyGame();

  State GameState() const { return _gameState; }
  engine::Camera* Camera();
  // The run's counters (the property the design calls GameRunTimeData).
  GameRunTimeData& RunTimeData() { return _runtimeData; }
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

  std::shared_ptr<engine::Material> LevelMat;

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  State _gameState = State::None;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Runway> _runway;
  engine::Ref<ShoalSperm> _shoalSperm;
  GameRunTimeData _runtimeData;
};

// Names of the states, as the trace writes them.
const char* GameStateName(Game::State state);
