#include "game/game.h"

#include <string>

#include "core/mono_timer.h"
#include "device/sound_cues.h"
#include "device/vibrator.h"
#include "effects/effect_pool.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/daily_entry.h"
#include "game/game_screens.h"
#include "game/level_config.h"
#include "game/run_seed.h"
#include "game/runway.h"
#include "game/user.h"
#include "services/analytics_helper.h"
#include "swarm/camera_ctrl.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"

using engine::Ref;
using engine::SceneObject;

namespace {

// The current game of the running world. Set on the creation of every game and never
// cleared: it tests empty once that game's object is destroyed.
struct CurrentGame {
  Ref<Game> instance;
};

CurrentGame& Current() {
  return engine::World::Current().State<CurrentGame>();
}

constexpr float kWaitLose = 1.0f;
constexpr float kWaitWinShort = 1.0f;
constexpr float kWaitWinWithPerform = 3.0f;
constexpr float kFinaleDelay = 0.5f;
constexpr float kFinaleSpeed = 5.0f;
constexpr int kFinaleAnimation = 2;

}  // namespace

const char* GameStateName(Game::State state) {
  switch (state) {
    case Game::State::None:
      return "None";
    case Game::State::Ready:
      return "Ready";
    case Game::State::Runing:
      return "Runing";
    case Game::State::Win:
      return "Win";
    case Game::State::WaitWin:
      return "WaitWin";
    case Game::State::Lose:
      return "Lose";
    case Game::State::WaitLose:
      return "WaitLose";
  }
  return "?";
}

// ---- creating and destroying ----

Game* Game::Instance() {
  return Current().instance.Get();
}

void Game::DestroyGame() {
  if (Game* game = Instance()) game->GetWorld().Destroy(&game->Owner());
}

namespace {

// `n` is the number of entries that the level cycle counts (levels.size() or more).
int ChooseAmong(const std::vector<LevelData>& levels, int n, int lev) {
  if (levels.empty()) {
    engine::Log("CreateGame: the level table has no entry; no game is created");
    return -1;
  }
  if (n < 2) {
    engine::Log(
        "CreateGame: the level table has 1 entry, the level cycle needs 2; playing the "
        "first entry (ID " +
        std::to_string(levels[0].ID) + ")");
    return 0;
  }
  // C++'s % keeps the sign of the dividend, as the reduction wants.
  int r = lev % (n - 1);
  if (r == 0) r = n - 1;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].ID == r) return static_cast<int>(i);
  }
  engine::Log("CreateGame: no level has ID " + std::to_string(r) + " (saved level " +
              std::to_string(lev) + ", " + std::to_string(n) +
              " entries); playing the first entry (ID " + std::to_string(levels[0].ID) + ")");
  return 0;
}

}  // namespace

int Game::ChooseLevel(const std::vector<LevelData>& levels, int lev) {
  return ChooseAmong(levels, static_cast<int>(levels.size()), lev);
}

int Game::ChooseLevel(const LevelConfig& table, int lev) {
  return ChooseAmong(table.Level, table.EntryCount(), lev);
}

namespace {

// Copies of the effects a run plays, built while the level loads so that no frame of the
// run builds one (enough of each for the most a level plays at once), and the sound cues'
// clips, decoded now rather than in the frame that first plays each.
void WarmEffects() {
  EffectPool& pool = EffectPool::Get();
  // One for every member a full swarm can lose at once.
  pool.Warm(Effect::Types::effect_die, ShoalSperm::kMaxMembers);
  pool.Warm(Effect::Types::effect_diamond, 16);
  pool.Warm(Effect::Types::effcet_blast, 4);
  pool.Warm(Effect::Types::effcet_bubble, 2);
  PreloadCues();
}

// Instantiates the level scene of `entry` at the scene root; its Game, or null with the
// reason in `why` (and nothing left behind).
Game* InstantiateLevel(engine::World& world, const LevelData& entry, std::string& why) {
  const std::string path = std::string(Game::kScenePrefix) + std::to_string(entry.SceneId);
  SceneObject* root = engine::InstantiatePath(world, path, nullptr);
  if (root == nullptr) {
    why = "CreateGame: level ID " + std::to_string(entry.ID) + ": the scene template \"" + path +
          "\" does not load";
    return nullptr;
  }
  Game* game = root->GetComponent<Game>();
  if (game == nullptr) {
    why = "CreateGame: level ID " + std::to_string(entry.ID) + ": " + path +
          ".json: /: a level scene needs a Game at its root";
    world.DestroyNow(root);
    return nullptr;
  }
  WarmEffects();
  // As many members as a full swarm, for the gates that add.
  if (ShoalSperm* swarm = game->GetShoalSperm()) swarm->WarmMembers(ShoalSperm::kMaxMembers);
  return game;
}

}  // namespace

Game* Game::CreateGameFor(const LevelData& entry) {
  DestroyGame();
  SetPlayingDaily(true);
  engine::World& world = engine::World::Current();
  TakeRunSeed(world);
  std::string why;
  Game* game = InstantiateLevel(world, entry, why);
  if (game == nullptr) {
    engine::Log(why + "; no game is created");
    return nullptr;
  }
  game->GameReady(entry);
  return game;
}

Game* Game::CreateGame(int lev) {
  DestroyGame();
  SetPlayingDaily(false);
  engine::World& world = engine::World::Current();
  const LevelConfig& table = LevelConfig::Instance();
  const std::vector<LevelData>& levels = table.Level;
  const int index = ChooseLevel(table, lev);
  if (index < 0) return nullptr;
  const LevelData* entry = &levels[static_cast<size_t>(index)];
  TakeRunSeed(world);  // before anything of the level draws a random number
  std::string why;
  Game* game = InstantiateLevel(world, *entry, why);
  if (game == nullptr) {
    const LevelData& first = levels[0];
    const std::string firstId = "the first entry (ID " + std::to_string(first.ID) + ")";
    std::string firstWhy;
    if (index != 0) game = InstantiateLevel(world, first, firstWhy);
    if (game != nullptr) {
      engine::Log(why + "; playing " + firstId + " instead");
      entry = &first;
    } else if (index != 0) {
      engine::Log(why + "; " + firstId + " does not load either; no game is created");
    } else {
      engine::Log(why + "; no game is created");
    }
  }
  if (game == nullptr) return nullptr;
  game->GameReady(*entry);
  return game;
}

// ---- lifecycle ----

void Game::VisitFields(engine::FieldVisitor& v) {
  v.Field("LevelMat", LevelMat);
}

void Game::OnCreate() {
  Current().instance = this;
  if (SceneObject* child = Owner().FindChild("Runway")) _runway = child->GetComponent<Runway>();
  if (SceneObject* child = Owner().FindChild("ShoalSperm")) {
    _shoalSperm = child->GetComponent<ShoalSperm>();
  }
  if (ShoalSperm* shoal = _shoalSperm.Get()) {
    // The swarm lowers the current game's follow camera when it turns toward its last point.
    shoal->SetFollowCamera([]() -> CameraCtrl* {
      Game* game = Game::Instance();
      engine::Camera* camera = game != nullptr ? game->Camera() : nullptr;
      return camera != nullptr ? camera->GetComponent<CameraCtrl>() : nullptr;
    });
  }
  if (!_runway)
    engine::Log("Game on \"" + Owner().Name() + "\": no child \"Runway\" with a Runway");
  if (!_shoalSperm) {
    engine::Log("Game on \"" + Owner().Name() + "\": no child \"ShoalSperm\" with a ShoalSperm");
  }
  GameEvent<GEvent>::Add(GEvent::GamingInputDown, EventHandler::Of(this, &Game::StartGame));
  GameEvent<GEvent>::Add(GEvent::GamePlayerGetDiamonds,
                         EventHandler::Of(this, &Game::on_GamePlayerGetDiamonds));
  GameEvent<GEvent>::Add(GEvent::GameShoalMoveEndless,
                         EventHandler::Of(this, &Game::on_GameShoalMoveEndless));
}

void Game::OnDestroy() {
  if (_stateLeft) *_stateLeft = _gameState;  // for a wait that ends after the game
  GameEvent<GEvent>::Remove(GEvent::GamingInputDown, EventHandler::Of(this, &Game::StartGame));
  GameEvent<GEvent>::Remove(GEvent::GamePlayerGetDiamonds,
                            EventHandler::Of(this, &Game::on_GamePlayerGetDiamonds));
  GameEvent<GEvent>::Remove(GEvent::GameShoalMoveEndless,
                            EventHandler::Of(this, &Game::on_GameShoalMoveEndless));
}

void Game::RecordMemberLoss(MemberLoss cause) {
  if (Game* game = Instance()) game->_runtimeData.LastLoss = cause;
}

float Game::Progress() const {
  const Runway* runway = _runway.Get();
  const ShoalSperm* shoal = _shoalSperm.Get();
  if (runway == nullptr || shoal == nullptr || runway->Length() == 0.0f) return 0.0f;
  // In the game's own space, so that the value stays right while the swarm is held under
  // another parent; equal to the swarm's local z while it is the game's direct child.
  const float z = Owner().InverseTransformPoint(shoal->Owner().Position()).z;
  return z / runway->Length();
}

void Game::OnUpdate() {
  GameEvent<GEvent>::Dispatch(GEvent::GameLevelProcessUpdate, EventPayload(Progress()));
  const ShoalSperm* shoal = _shoalSperm.Get();
  if (_gameState == State::Runing && shoal != nullptr && shoal->SpermCount() <= 0) {
    if (_runtimeData.EndLessPos != 0) {
      GameWaitWin(false);
    } else {
      GameWaitLose();
    }
  }
}

// ---- properties ----

engine::Camera* Game::Camera() {
  if (!_camera) {
    if (SceneObject* child = Owner().FindChild("Camera")) {
      _camera = child->GetComponent<engine::Camera>();
    }
  }
  return _camera.Get();
}

Runway* Game::GetRunway() const {
  return _runway.Get();
}
ShoalSperm* Game::GetShoalSperm() const {
  return _shoalSperm.Get();
}

// ---- the flow ----

void Game::CloseGamingUI() {
  Screens().CloseHud();
}

void Game::GameReady(const LevelData& data) {
  if (_gameState != State::None) return;
  _gameState = State::Ready;
  if (Runway* runway = _runway.Get()) runway->ApplyLevelData(data);
  if (ShoalSperm* shoal = _shoalSperm.Get()) shoal->AddSperm();
  Screens().ShowLevelScreens();
  GameEvent<GEvent>::Dispatch(GEvent::GameReady, EventPayload(Ref<Game>(this)));
}

void Game::StartGame(EventPayload /*para*/) {
  if (_gameState != State::Ready) return;
  engine::Log("游戏开始：" + Owner().Name());
  _gameState = State::Runing;
  if (ShoalSperm* shoal = _shoalSperm.Get()) {
    const Runway* runway = _runway.Get();
    shoal->Move(runway != nullptr ? runway->RoadPoints() : std::vector<engine::Vec3>());
  }
  AnalyticsHelper::Instance().LogLevelStart(User::Instance().Data().level);
  Screens().CloseStartScreen();
  GameEvent<GEvent>::Dispatch(GEvent::GameStart, EventPayload(Ref<Game>(this)));
}

std::shared_ptr<Game::State> Game::StateLeftOnDestroy() {
  if (!_stateLeft) _stateLeft = std::make_shared<State>(_gameState);
  return _stateLeft;
}

void Game::GameWaitLose() {
  if (_gameState != State::Runing) return;
  _gameState = State::WaitLose;
  if (ShoalSperm* shoal = _shoalSperm.Get()) shoal->Pause();
  Vibrator::Instance().Vibrate(Vibration::LONG);
  // No scope: the wait outlives the game's object, and the loss still comes when the game
  // has been destroyed meanwhile. Its memory is gone by then: the loss works on the state
  // the game was left in, without its swarm.
  Ref<Game> self(this);
  MonoTimer::Start(
      kWaitLose, nullptr,
      [self, left = StateLeftOnDestroy()] {
        if (Game* game = self.Get()) {
          game->GameLose();
        } else {
          EnterLose(*left, nullptr);
        }
      },
      nullptr);
}

void Game::GameWaitWin(bool showWinPerform) {
  if (_gameState != State::Runing) return;
  _gameState = State::WaitWin;
  CloseGamingUI();
  if (ShoalSperm* shoal = _shoalSperm.Get()) shoal->Pause();
  float delay = kWaitWinShort;
  if (showWinPerform) {
    Screens().ShowWinPerform();
    delay = kWaitWinWithPerform;
  }
  // No scope, as for the loss: the win comes also after the game has been destroyed.
  Ref<Game> self(this);
  MonoTimer::Start(
      delay, nullptr,
      [self, left = StateLeftOnDestroy()] {
        if (Game* game = self.Get()) {
          game->GameWin();
        } else {
          EnterWin(*left);
        }
      },
      nullptr);
}

void Game::GameWin() {
  EnterWin(_gameState);
}

void Game::GameLose() {
  EnterLose(_gameState, _shoalSperm.Get());
}

void Game::EnterWin(State& state) {
  if (state == State::Win || state == State::Lose) return;
  state = State::Win;
  engine::Log("游戏胜利");
  PlayCue(SoundCue::Win);
  CloseGamingUI();
  Screens().ShowWinScreen();
}

void Game::EnterLose(State& state, ShoalSperm* shoal) {
  if (state == State::Win || state == State::Lose) return;
  state = State::Lose;
  engine::Log("游戏失败");
  PlayCue(SoundCue::Lose);
  AnalyticsHelper::Instance().LogLevelFail(User::Instance().Data().level);
  if (shoal != nullptr) shoal->Pause();
  CloseGamingUI();
  Screens().ShowLoseScreen();
}

void Game::on_GamePlayerGetDiamonds(EventPayload /*para*/) {
  _runtimeData.Diamonds += 1;
}

void Game::on_GameShoalMoveEndless(EventPayload /*para*/) {
  // No state test here: a late or repeated arrival is made harmless by the states of
  // GameWaitWin and of the finale's own steps.
  ShoalSperm* shoal = _shoalSperm.Get();
  const Runway* runway = _runway.Get();
  EndlessCell* endless = nullptr;
  if (runway != nullptr && !runway->Cells.empty()) {
    if (RunwayCell* last = runway->Cells.back().Get()) {
      endless = last->Owner().GetComponent<EndlessCell>();
    }
  }
  // An endless cell without its egg has nowhere to send the member: an ordinary end.
  if (endless == nullptr || !endless->Egg || shoal == nullptr || shoal->SpermCount() < 1) {
    GameWaitWin(true);
    return;
  }
  CloseGamingUI();
  shoal->Pause();
  const std::vector<Ref<Sperm>>& sperms = shoal->Members();  // read here only: no copy
  const int n = static_cast<int>(sperms.size());
  _endlessCell = endless;
  _chosenSperm = n > 0 ? sperms[static_cast<size_t>(engine::RandomInt(0, n))] : Ref<Sperm>();
  // Scoped to the game's object: it dies with the game.
  Ref<Game> self(this);
  MonoTimer::Start(
      kFinaleDelay, nullptr,
      [self] {
        if (Game* game = self.Get()) game->SendChosenToEgg();
      },
      Ref<SceneObject>(&Owner()));
}

void Game::SendChosenToEgg() {
  Sperm* sperm = _chosenSperm.Get();
  EndlessCell* cell = _endlessCell.Get();
  if (sperm == nullptr || cell == nullptr || !cell->Egg) {
    // The member died or the cell went in the half second: the swarm did reach the end.
    GameWaitWin(true);
    return;
  }
  SceneObject* egg = cell->Egg.Get();
  sperm->Owner().SetParent(&cell->Owner(), true);
  sperm->SetSpeed(kFinaleSpeed);
  sperm->SetTargetLocalPos(egg->LocalPosition());
  sperm->SetAni(kFinaleAnimation);
  if (engine::Camera* camera = Camera()) {
    if (auto* follow = camera->Owner().GetComponent<CameraCtrl>()) {
      follow->followTarget = egg;
      follow->DoLookAt(egg);
    }
  }
  Ref<Game> self(this);
  sperm->OnMoveComplete = [self] {
    if (Game* game = self.Get()) game->GameWaitWin(true);
  };
}
