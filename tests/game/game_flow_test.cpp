/*
 * Drives a Game through its states in fixed frames: Ready after CreateGame, Runing after a press,
 * then a wait state and the final Win or Lose. Tests trigger a transition by a press, by emptying
 * the swarm, by reaching the end of the runway or by calling the state method directly, and then
 * check screens, log lines, analytics calls and vibrations. Delays are checked from both sides: a
 * run stops one frame short of the delay, and one more Frame has to bring the change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/device.h"
#include "engine/platform/fake_android_bridge.h"
#include "engine/platform/vibration_host.h"
#include "game_flow_fixture.h"
#include "swarm/camera_ctrl.h"

namespace {

using engine::Ref;
using engine::Vec3;
using game_test::FlowFixture;
using game_test::kFrame;
using State = Game::State;

class GameFlowTest : public FlowFixture {};

// Instantiating the scene alone leaves the state at None; CreateGame is what moves it on to Ready.
// The handlers and references are already in place by then.
TEST_F(GameFlowTest, AConstructedGameIsNoneWithFreshCountersAndItsHandlers) {
  engine::SceneObject* root = engine::InstantiatePath(world, "Scenes/Morrowseed_1");
  Game* game = root->GetComponent<Game>();
  EXPECT_EQ(game->GameState(), State::None);
  EXPECT_EQ(game->RunTimeData().Diamonds, 0);
  EXPECT_EQ(game->RunTimeData().EndLessPos, 0);
  EXPECT_EQ(Game::Instance(), game);
  EXPECT_NE(game->GetRunway(), nullptr);
  EXPECT_NE(game->GetShoalSperm(), nullptr);
  // The fixture's probe listens to other keys, so each single entry here is the game's.
  for (GEvent key :
       {GEvent::GamingInputDown, GEvent::GamePlayerGetDiamonds, GEvent::GameShoalMoveEndless}) {
    EXPECT_EQ(GameEvent<GEvent>::Entries(key).size(), 1u);
  }
  ASSERT_NE(game->Camera(), nullptr);
  EXPECT_EQ(&game->Camera()->Owner(), root->FindChild("Camera"));
}

TEST_F(GameFlowTest, CreateGameMakesTheLevelReady) {
  // Shown beforehand so that the check below proves CreateGame hides it, instead of finding it
  // hidden from the start.
  WinPerform::Instance().Show();
  Game* game = Game::CreateGame(1);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GameState(), State::Ready);
  EXPECT_EQ(game->GetRunway()->Cells.size(), 1u);
  EXPECT_FLOAT_EQ(game->GetRunway()->Length(), 12.0f);
  EXPECT_EQ(game->GetShoalSperm()->SpermCount(), 1);
  EXPECT_FALSE(PerformanceShown());
  EXPECT_TRUE(Shown<GameStartUI>());
  EXPECT_TRUE(Shown<GamingUI>());
  ASSERT_EQ(probe->ready.size(), 1u);
  EXPECT_EQ(probe->ready[0].Get(), game);
  // A second GameReady does nothing.
  game->GameReady(LevelConfig::Instance().Level[0]);
  EXPECT_EQ(game->GetRunway()->Cells.size(), 1u);
  EXPECT_EQ(probe->ready.size(), 1u);
}

TEST_F(GameFlowTest, TheFirstPressStartsTheRunAndLaterPressesDoNothing) {
  Game* game = Game::CreateGame(1);
  engine::ScopedLogCapture log;
  Press();
  EXPECT_EQ(game->GameState(), State::Runing);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"游戏开始：Morrowseed_1"}));
  EXPECT_TRUE(game->GetShoalSperm()->IsMoving());
  EXPECT_EQ(game->GetShoalSperm()->Owner().Position(), game->GetRunway()->RoadPoints()[0]);
  // The last field is the score, which carries the saved level on a start; p3 stays empty.
  EXPECT_EQ(analytics->Progressions(),
            (std::vector<std::string>{"ProgressionEvent Start 1 2 - 1"}));
  ASSERT_EQ(probe->started.size(), 1u);
  EXPECT_EQ(probe->started[0].Get(), game);
  Frame();  // the start screen closes at the end of the frame
  EXPECT_EQ(Ui().FindUI<GameStartUI>(), nullptr);
  EXPECT_TRUE(Shown<GamingUI>());

  Press();
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(analytics->Progressions().size(), 1u);
  EXPECT_EQ(probe->started.size(), 1u);
}

TEST_F(GameFlowTest, APressInAnyOtherStateDoesNothing) {
  // Each entry leads from Runing into one state. The loop spends four frames, 0.5 s in all, so
  // wait timers of at least 1 s cannot fire while a later case is checked.
  const std::vector<std::pair<State, std::function<void(Game&)>>> cases = {
      {State::WaitWin, [](Game& g) { g.GameWaitWin(false); }},
      {State::Win, [](Game& g) { g.GameWin(); }},
      {State::WaitLose, [](Game& g) { g.GameWaitLose(); }},
      {State::Lose, [](Game& g) { g.GameLose(); }},
  };
  for (const auto& [state, enter] : cases) {
    Game* game = Game::CreateGame(1);
    Press();
    enter(*game);
    ASSERT_EQ(game->GameState(), state);
    engine::ScopedLogCapture log;
    Press();
    EXPECT_EQ(game->GameState(), state);
    EXPECT_EQ(CountLines(log, "游戏开始"), 0) << GameStateName(state);
    Frame();
  }
  // Built without CreateGame, so it stays None and has to ignore the press.
  Game* none = engine::InstantiatePath(world, "Scenes/Morrowseed_1")->GetComponent<Game>();
  Press();
  EXPECT_EQ(none->GameState(), State::None);
}

TEST_F(GameFlowTest, AnEmptiedSwarmLosesWithALongVibrationAndOneFailureReport) {
  engine::Device& device = engine::CurrentDevice();
  device.SetPlatform(engine::Platform::Android);
  auto bridge = std::make_shared<engine::FakeAndroidBridge>();
  device.SetAndroidBridge(bridge);
  Game* game = Game::CreateGame(1);
  Press();
  // The game notices the empty swarm only in its next step, hence the Frame before the state
  // check. EndLessPos is still 0, so the result is a loss.
  EmptySwarm(*game);
  engine::ScopedLogCapture log;
  Frame();
  EXPECT_EQ(game->GameState(), State::WaitLose);
  EXPECT_FALSE(game->GetShoalSperm()->IsMoving());
  ASSERT_FALSE(bridge->Calls().empty());
  EXPECT_EQ(bridge->Calls().back().name, "vibrate");
  EXPECT_EQ(bridge->Calls().back().number, 500);
  const size_t vibrations = bridge->Calls().size();

  Run(1.0f - kFrame);
  EXPECT_EQ(game->GameState(), State::WaitLose);
  EXPECT_FALSE(Shown<GameLoseUI>());
  Frame();  // 1 s after WaitLose
  EXPECT_EQ(game->GameState(), State::Lose);
  EXPECT_TRUE(Shown<GameLoseUI>());
  EXPECT_EQ(CountLines(log, "游戏失败"), 1);
  // A failure puts the saved level in p3 and has no score, unlike a start, which puts it in the
  // score.
  EXPECT_EQ(analytics->Progressions().back(), "ProgressionEvent Fail 1 2 1 -");
  // Two further seconds would expose a repeated report, log line or vibration.
  Run(2.0f);
  EXPECT_EQ(game->GameState(), State::Lose);
  EXPECT_EQ(Ui().FindUI<GamingUI>(), nullptr);
  EXPECT_EQ(analytics->Progressions().size(), 2u);  // one start, one failure
  EXPECT_EQ(bridge->Calls().size(), vibrations);
  EXPECT_EQ(CountLines(log, "游戏失败"), 1);
}

TEST_F(GameFlowTest, AnEmptiedSwarmPastAnEndlessMarkerWinsWithoutThePerformance) {
  auto vibration = std::make_shared<engine::RecordingVibrationHost>();
  engine::CurrentDevice().SetVibrationHost(vibration);
  Game* game = Game::CreateGame(1);
  Press();
  // Set by hand in place of running over a marker; with 3 here instead of 0, the empty swarm
  // counts as a win and not as a loss.
  game->RunTimeData().EndLessPos = 3;
  EmptySwarm(*game);
  engine::ScopedLogCapture log;
  Frame();
  EXPECT_EQ(game->GameState(), State::WaitWin);
  EXPECT_FALSE(game->GetShoalSperm()->IsMoving());
  EXPECT_FALSE(PerformanceShown());
  EXPECT_EQ(Ui().FindUI<GamingUI>(), nullptr);
  Run(1.0f - kFrame);
  EXPECT_EQ(game->GameState(), State::WaitWin);
  Frame();
  EXPECT_EQ(game->GameState(), State::Win);
  EXPECT_TRUE(Shown<GameWinUI>());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"游戏胜利"}));
  EXPECT_EQ(vibration->Calls(), 0);
  EXPECT_EQ(analytics->Progressions().size(), 1u);  // nothing reported for a win
}

TEST_F(GameFlowTest, TheEndOfARunwayWithoutAnEndlessCellWinsAfterThePerformance) {
  Game* game = Game::CreateGame(1);
  Press();
  // The 5 s limit only ends the loop; a run that does not finish fails at the state check that
  // follows.
  RunUntil([&] { return game->GameState() != State::Runing; }, 5.0f);
  EXPECT_EQ(game->GameState(), State::WaitWin);
  EXPECT_TRUE(PerformanceShown());
  EXPECT_FALSE(game->GetShoalSperm()->IsMoving());
  // With the performance the wait is 3 s, or 24 frames, against 1 s without it.
  Run(3.0f - kFrame);
  EXPECT_EQ(game->GameState(), State::WaitWin);
  Frame();
  EXPECT_EQ(game->GameState(), State::Win);
  EXPECT_TRUE(Shown<GameWinUI>());
}

TEST_F(GameFlowTest, TheEndlessFinaleSendsOneMemberToTheEggThenWins) {
  Game* game = Game::CreateGame(2);
  ShoalSperm& shoal = *game->GetShoalSperm();
  // Six added to the one member the level starts with give the seven expected below.
  for (int i = 0; i < 6; ++i) shoal.AddSperm();
  Frame();
  ASSERT_EQ(shoal.SpermCount(), 7);
  Press();
  RunUntil([&] { return !shoal.IsMoving(); }, 10.0f);
  // Arriving at the endless cell stops the swarm but keeps the state at Runing; the win comes only
  // when the chosen member reaches the egg.
  EXPECT_EQ(game->GameState(), State::Runing);
  EndlessCell* cell = game->GetRunway()->Cells.back()->Owner().GetComponent<EndlessCell>();
  ASSERT_NE(cell, nullptr);
  // A copy taken before the choice, so the lookup does not depend on the swarm's own list staying
  // the same.
  const std::vector<Ref<Sperm>> members = shoal.Sperms();
  auto chosen = [&]() -> Sperm* {
    for (const auto& m : members) {
      // The chosen member is recognised by its new parent, the endless cell.
      if (m->Owner().Parent() == &cell->Owner()) return m.Get();
    }
    return nullptr;
  };
  Run(0.5f - kFrame);
  EXPECT_EQ(chosen(), nullptr);
  EXPECT_EQ(Ui().FindUI<GamingUI>(), nullptr);
  Frame();  // 0.5 s after the arrival
  Sperm* member = chosen();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Speed(), 5.0f);
  EXPECT_EQ(member->Animator->GetInteger("Ani"), 2);
  auto* follow = game->Camera()->Owner().GetComponent<CameraCtrl>();
  EXPECT_EQ(follow->followTarget.Get(), cell->Egg.Get());
  EXPECT_EQ(game->GameState(), State::Runing);
  EXPECT_FALSE(PerformanceShown());

  RunUntil([&] { return game->GameState() != State::Runing; }, 10.0f);
  EXPECT_EQ(game->GameState(), State::WaitWin);
  // Exact equality: the member has to end on the egg's position, not just near it.
  EXPECT_EQ(member->Owner().LocalPosition(), cell->Egg->LocalPosition());
  EXPECT_TRUE(PerformanceShown());
  Run(3.0f - kFrame);
  EXPECT_EQ(game->GameState(), State::WaitWin);
  Frame();
  EXPECT_EQ(game->GameState(), State::Win);
}

TEST_F(GameFlowTest, WinAndLoseAreFinal) {
  for (const bool loseFirst : {true, false}) {
    Game* game = Game::CreateGame(1);
    Press();
    engine::ScopedLogCapture log;
    if (loseFirst) {
      game->GameLose();
      game->GameWin();
      // A final state also refuses a later wait; otherwise its timer could bring a second result.
      game->GameWaitWin(true);
      EXPECT_EQ(game->GameState(), State::Lose);
      EXPECT_EQ(Ui().FindUI<GameWinUI>(), nullptr);
    } else {
      game->GameWin();
      game->GameLose();
      game->GameWaitLose();
      EXPECT_EQ(game->GameState(), State::Win);
      EXPECT_EQ(Ui().FindUI<GameLoseUI>(), nullptr);
    }
    EXPECT_EQ(log.Lines().size(), 1u);
    // Longer than the 3 s wait, so a timer started by a refused call would have fired by now.
    Run(4.0f);
    EXPECT_EQ(game->GameState(), loseFirst ? State::Lose : State::Win);
    // A lose screen left over from the first pass would break the second, which asserts that there
    // is none.
    if (GameWinUI* win = Ui().FindUI<GameWinUI>()) world.DestroyNow(&win->Owner());
    if (GameLoseUI* lose = Ui().FindUI<GameLoseUI>()) world.DestroyNow(&lose->Owner());
  }
}

TEST_F(GameFlowTest, GameWinAndGameLoseActFromEveryStateButTheFinalOnes) {
  const std::vector<std::pair<const char*, std::function<void(Game&)>>> setups = {
      {"Ready", [](Game&) {}},
      {"Runing", [](Game&) { Press(); }},
      {"WaitWin",
       [](Game& g) {
         Press();
         g.GameWaitWin(false);
       }},
      {"WaitLose",
       [](Game& g) {
         Press();
         g.GameWaitLose();
       }},
  };
  for (const auto& [name, setup] : setups) {
    for (const bool win : {true, false}) {
      Game* game = Game::CreateGame(1);
      setup(*game);
      win ? game->GameWin() : game->GameLose();
      EXPECT_EQ(game->GameState(), win ? State::Win : State::Lose) << name;
      Frame();
      EXPECT_EQ(Ui().FindUI<GamingUI>(), nullptr) << name;
      if (GameWinUI* s = Ui().FindUI<GameWinUI>()) world.DestroyNow(&s->Owner());
      if (GameLoseUI* s = Ui().FindUI<GameLoseUI>()) world.DestroyNow(&s->Owner());
    }
  }
}

TEST_F(GameFlowTest, TheNextGameReplacesTheOldOneAtTheEndOfTheFrame) {
  Game* first = Game::CreateGame(1);
  // The Ref turns false when the game is destroyed; the raw pointer first must not be used after
  // the Frame.
  Ref<Game> old(first);
  Game* second = Game::CreateGame(1);
  EXPECT_EQ(Game::Instance(), second);
  EXPECT_TRUE(old);  // destroyed at the end of the frame
  // Old and new game are both subscribed until the frame ends, so an event sent now would reach
  // both.
  EXPECT_EQ(GameEvent<GEvent>::Entries(GEvent::GamingInputDown).size(), 2u);
  Frame();
  EXPECT_FALSE(old);
  EXPECT_EQ(GameEvent<GEvent>::Entries(GEvent::GamingInputDown).size(), 1u);
  EXPECT_EQ(GameEvent<GEvent>::Entries(GEvent::GameShoalMoveEndless).size(), 1u);
  Press();
  EXPECT_EQ(second->GameState(), State::Runing);
  Game::DestroyGame();
  Frame();
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(GameEvent<GEvent>::Entries(GEvent::GamePlayerGetDiamonds).size(), 0u);
}

TEST_F(GameFlowTest, DiamondsCountInEveryState) {
  Game* game = Game::CreateGame(1);
  GameEvent<GEvent>::Dispatch(GEvent::GamePlayerGetDiamonds);
  Press();
  GameEvent<GEvent>::Dispatch(GEvent::GamePlayerGetDiamonds);
  game->GameLose();
  GameEvent<GEvent>::Dispatch(GEvent::GamePlayerGetDiamonds);
  // One diamond each in Ready, Runing and Lose.
  EXPECT_EQ(game->RunTimeData().Diamonds, 3);
}

TEST_F(GameFlowTest, ProgressIsTheSwarmsZOverTheRunwayLengthUnclamped) {
  Game* game = Game::CreateGame(1);
  Frame();
  ASSERT_FALSE(probe->progress.empty());
  EXPECT_FLOAT_EQ(probe->progress.back(), 1.5f / 12.0f);  // the authored local z
  Press();
  Frame();
  const float early = probe->progress.back();
  Run(0.25f);
  EXPECT_GT(probe->progress.back(), early);
  engine::SceneObject& swarm = game->GetShoalSperm()->Owner();
  // 24 gives 2.0 and -6 gives -0.5, so the value is not limited to the range 0 to 1.
  for (const float z : {24.0f, -6.0f}) {
    swarm.SetLocalPosition(Vec3(0, 0, z));
    EXPECT_FLOAT_EQ(game->Progress(), z / 12.0f);
  }
  game->GameLose();
  Frame();
  const size_t sent = probe->progress.size();
  Frame();
  EXPECT_EQ(probe->progress.size(), sent + 1);  // in every state
}

TEST_F(GameFlowTest, ProgressIsMeasuredInTheGamesOwnSpace) {
  Game* game = Game::CreateGame(1);
  game->Owner().SetLocalPosition(Vec3(100, 0, 50));
  engine::SceneObject& swarm = game->GetShoalSperm()->Owner();
  swarm.SetLocalPosition(Vec3(0, 0, 3));
  // 3 / 12 = 0.25; the world z of 53 would give more than 4.
  EXPECT_FLOAT_EQ(game->Progress(), 0.25f);  // its local z while it is a direct child
  // Held under another parent, as a barrier holds it: still measured from the game.
  engine::SceneObject* holder = world.CreateObject("Holder", &game->Owner());
  holder->SetLocalPosition(Vec3(0, 0, 5));
  swarm.SetParent(holder, false);
  swarm.SetLocalPosition(Vec3(0, 0, 1));
  // The holder's 5 plus the swarm's 1 make 6 in the game's space, and 6 / 12 = 0.5; the swarm's
  // local z alone would give 1 / 12.
  EXPECT_FLOAT_EQ(game->Progress(), 0.5f);
}

TEST_F(GameFlowTest, TheSavedLevelIsReportedNotTheReducedOne) {
  // Written before User::Instance is called, because the User loads the save when it is created.
  Store().SetString("Morrowseed_SAVE_DATA", R"({"money":0,"level":12})");
  Game* game = Game::CreateGame(User::Instance().Data().level);
  EXPECT_EQ(game->GetRunway()->Cells.size(), 3u);  // 12 plays ID 2
  Press();
  EmptySwarm(*game);
  // Covers the frame that notices the empty swarm and the 1 s wait after it.
  Run(2.0f);
  EXPECT_EQ(game->GameState(), State::Lose);
  EXPECT_EQ(analytics->Progressions(),
            (std::vector<std::string>{"ProgressionEvent Start 1 2 - 12",
                                      "ProgressionEvent Fail 1 2 12 -"}));
  EXPECT_EQ(User::Instance().Data().level, 12);
}

TEST_F(GameFlowTest, AWaitEndsInItsResultAlsoAfterItsGameIsDestroyed) {
  // The wait timers have no scope: the result still comes, on the state the game was left
  // in, and leaves the next game alone.
  struct Case {
    const char* name;
    std::function<void(Game&)> wait;
    float delay;
    bool wins;
  };
  const std::vector<Case> cases = {
      {"lose", [](Game& g) { g.GameWaitLose(); }, 1.0f, false},
      {"win_with_performance", [](Game& g) { g.GameWaitWin(true); }, 3.0f, true},
      {"win_without_performance", [](Game& g) { g.GameWaitWin(false); }, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game* game = Game::CreateGame(1);
    Press();
    // Taken after the press, so the start report is already counted and only the result can add to
    // it.
    const size_t reports = analytics->Progressions().size();
    engine::ScopedLogCapture log;
    c.wait(*game);
    Game::DestroyGame();
    Frame();  // the old game's object and memory go
    ASSERT_EQ(Game::Instance(), nullptr);
    Game* next = Game::CreateGame(1);
    // Together with the Frame above, this ends one frame short of the delay: for 1 s, 1 + 6 of 8
    // frames. The two frames that follow pass it by one.
    Run(c.delay - 2 * kFrame);
    EXPECT_EQ(Ui().FindUI<GameWinUI>(), nullptr);
    EXPECT_EQ(Ui().FindUI<GameLoseUI>(), nullptr);
    Run(2 * kFrame);
    EXPECT_EQ(Shown<GameWinUI>(), c.wins);
    EXPECT_EQ(Shown<GameLoseUI>(), !c.wins);
    EXPECT_EQ(CountLines(log, c.wins ? "游戏胜利" : "游戏失败"), 1);
    EXPECT_EQ(analytics->Progressions().size(), reports + (c.wins ? 0u : 1u));
    if (!c.wins) {
      EXPECT_EQ(analytics->Progressions().back(), "ProgressionEvent Fail 1 2 1 -");
    }
    EXPECT_EQ(next->GameState(), State::Ready);  // the result is the old game's, not this one's
    Run(4.0f);
    EXPECT_EQ(CountLines(log, c.wins ? "游戏胜利" : "游戏失败"), 1);
    // The result screen is removed by hand, since the next case begins by asserting that neither
    // screen exists.
    if (GameWinUI* win = Ui().FindUI<GameWinUI>()) world.DestroyNow(&win->Owner());
    if (GameLoseUI* lose = Ui().FindUI<GameLoseUI>()) world.DestroyNow(&lose->Owner());
    Game::DestroyGame();
    Frame();
  }
}

TEST_F(GameFlowTest, TheFinaleTimerDiesWithItsGame) {
  Game* game = Game::CreateGame(2);  // a runway that ends in an endless cell
  Press();
  // Called directly, so the finale starts without the swarm travelling to the end of the runway.
  game->on_GameShoalMoveEndless(EventPayload());
  EXPECT_EQ(game->GameState(), State::Runing);
  Game::DestroyGame();
  // Well past the 0.5 s before a member is sent; unlike the wait timers, this one must not act
  // once its game is gone.
  Run(4.0f);
  EXPECT_EQ(Ui().FindUI<GameWinUI>(), nullptr);
  EXPECT_EQ(Ui().FindUI<GameLoseUI>(), nullptr);
  EXPECT_EQ(analytics->Progressions().size(), 1u);  // the start only
}

}  // namespace
