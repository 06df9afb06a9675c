// The end of an endless level: one member leaves the stopped swarm for the egg, the win
// performance shows when it arrives, and the win screen follows three seconds later.
#include "game/runway.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "track/egg.h"
#include "ui/game_win_ui.h"
#include "ui/win_perform.h"
#include "whole_game.h"

namespace e2e {
namespace {

// The members that have left the swarm for the endless cell (the finale's swimmer).
std::vector<Sperm*> MembersOf(const engine::SceneObject& cell) {
  std::vector<Sperm*> found;
  for (size_t i = 0; i < cell.ChildCount(); ++i) {
    if (Sperm* sperm = cell.Child(i)->GetComponent<Sperm>()) found.push_back(sperm);
  }
  return found;
}

TEST_F(WholeGame, EndlessFinaleSendsOneMemberToTheEggThenPerformsThenShowsTheWinScreen) {
  BotOptions bot;
  bot.answer_results = false;
  BootWithBot(Options(), bot);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 5.0));
  Game* game = Game::Instance();
  ASSERT_FALSE(game->GetRunway()->Cells.empty());
  EndlessCell* cell = game->GetRunway()->Cells.back()->Owner().GetComponent<EndlessCell>();
  ASSERT_NE(cell, nullptr) << "level 1 ends in an endless cell";
  engine::SceneObject* egg = cell->Egg.Get();
  ASSERT_NE(egg, nullptr);

  ASSERT_TRUE(RunUntil([&] { return !MembersOf(cell->Owner()).empty(); }, 90.0))
      << "no member left for the egg; state " << GameStateName(State());
  const std::vector<Sperm*> swimmers = MembersOf(cell->Owner());
  ASSERT_EQ(swimmers.size(), 1u);
  const engine::Ref<Sperm> swimmer(swimmers.front());
  const ShoalSperm* shoal = game->GetShoalSperm();
  EXPECT_FALSE(shoal->IsMoving()) << "the swarm waits while its member swims";
  EXPECT_EQ(State(), Game::State::Runing);
  EXPECT_EQ(swimmer->Speed(), 5.0f);

  // It swims into the egg (a real collision opens the egg's solid volume on the way).
  ASSERT_TRUE(RunUntil([] { return WinPerform::Instance().Root->ActiveSelf(); }, 10.0));
  const double performed = Time();
  ASSERT_TRUE(swimmer);
  EXPECT_LT(glm::distance(swimmer->Owner().LocalPosition(), egg->LocalPosition()), 1e-3f);
  EXPECT_FALSE(egg->GetComponent<Egg>()->Collider->Enabled());
  EXPECT_EQ(State(), Game::State::WaitWin);
  EXPECT_EQ(Shown<GameWinUI>(), nullptr);

  ASSERT_TRUE(RunUntil([] { return Shown<GameWinUI>() != nullptr; }, 5.0));
  EXPECT_NEAR(Time() - performed, 3.0, 1.5 * kFrame);
  EXPECT_EQ(State(), Game::State::Win);
  EXPECT_TRUE(WinPerform::Instance().Root->ActiveSelf())
      << "the performance stays behind the screen";
}

}  // namespace
}  // namespace e2e
