// The QA hold: a running level's swarm is back at the held size before every step, whatever
// the gates and hazards did in the step before, and the option that asks for it.
#include <string>
#include <vector>

#include "app/app_options.h"
#include "swarm/shoal_sperm.h"
#include "tests/support/case_name.h"
#include "tools/held_swarm.h"
#include "whole_game.h"

namespace e2e {
namespace {

// Boots the game with a hook in which HoldSwarm wraps a callback that samples the swarm's size and
// then lets the bot steer. Each sample must equal the held size, while RunUntil's predicate must
// catch a different size at least once. The option cases then check which --hold-members values
// the parser takes.
class HeldSwarm : public WholeGame, public ::testing::WithParamInterface<int> {};

TEST_P(HeldSwarm, EveryStepOfARunStartsWithTheHeldSize) {
  const int held = GetParam();
  std::vector<int> at_step_start;
  auto bot = MakeBotHook();
  Boot(Options()).SetFrameHook(HoldSwarm(held, [&](engine::World& world) {
    if (State() == Game::State::Runing) {
      // Read before the bot acts, so each sample is what the hold left for this step.
      at_step_start.push_back(Game::Instance()->GetShoalSperm()->SpermCount());
    }
    bot(world);
  }));
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 10.0));
  // Through the first cells: gates and barriers change the swarm within their steps.
  bool changed_in_a_step = false;
  // The predicate doubles as an observer. Its result is dropped because leaving Runing and using
  // up the 12 seconds are both acceptable ends.
  RunUntil(
      [&] {
        const ShoalSperm* swarm = Game::Instance()->GetShoalSperm();
        if (State() == Game::State::Runing && swarm->SpermCount() != held) changed_in_a_step = true;
        return State() != Game::State::Runing;
      },
      12.0);
  // Without this floor, a run that ended early could pass the loop below with hardly a sample.
  ASSERT_GT(at_step_start.size(), 200u);
  for (size_t i = 0; i < at_step_start.size(); ++i) {
    ASSERT_EQ(at_step_start[i], held) << "step " << i;
  }
  EXPECT_TRUE(changed_in_a_step) << "the track never touched the swarm: the hold was not tried";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeldSwarm, ::testing::Values(1, 16, 251), [](const auto& info) {
  return test_support::IndexedCaseName(info, std::to_string(info.param) + " members");
});

struct HoldOptionCase {
  const char* value;
  int expected;  // 0: refused
};

class HoldOption : public ::testing::TestWithParam<HoldOptionCase> {};

TEST_P(HoldOption, TakesOnlyASizeTheSwarmCanHave) {
  const HoldOptionCase& c = GetParam();
  std::string error;
  const auto options = ParseAppOptions({"--headless", "--hold-members", c.value}, error);
  // 0 can mark refusal because 0 is itself a refused size.
  if (c.expected == 0) {
    EXPECT_FALSE(options);
    EXPECT_NE(error.find("--hold-members"), std::string::npos) << error;
  } else {
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->hold_members, c.expected);
  }
}

// 1 and 251 are the ends of the accepted range; 0 and 252 lie just outside.
INSTANTIATE_TEST_SUITE_P(Values, HoldOption,
                         ::testing::Values(HoldOptionCase{"251", 251}, HoldOptionCase{"1", 1},
                                           HoldOptionCase{"0", 0}, HoldOptionCase{"252", 0},
                                           HoldOptionCase{"-3", 0}, HoldOptionCase{"many", 0}),
                         [](const auto& info) {
                           return test_support::IndexedCaseName(info, info.param.value);
                         });

}  // namespace
}  // namespace e2e
