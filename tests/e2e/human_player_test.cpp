// The player like a person: one seed plays one game; it acts only after its reaction time
// and drags no faster than its finger; and the bot's reading of barriers' tolls.
#include <cmath>
#include <limits>

#include "engine/ui/pointer_input.h"
#include "swarm/shoal_sperm.h"
#include "tools/human_player.h"
#include "whole_game.h"

namespace e2e {
namespace {

// The pointer every frame of the first seconds of level 3 with a human player of `seed`.
class HumanOnTrack : public WholeGame {
 protected:
  std::vector<Finger> Play(uint64_t seed) {
    SaveBeforeBoot(R"({"money":0,"level":3})");
    GameApp& app = Boot(Options());
    app.SetFrameHook(MakeHumanHook(0.5f, seed));
    std::vector<Finger> fingers;
    for (int frame = 0; frame < 60 * 15; ++frame) {
      Frame();
      const engine::PointerInput& pointer = engine::PointerInput::Of(World());
      fingers.push_back(Finger{pointer.Pressed(), pointer.Position()});
    }
    EXPECT_NE(State(), Game::State::Ready) << "the human player starts the level";
    return fingers;
  }
};

bool Same(const std::vector<Finger>& a, const std::vector<Finger>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].down != b[i].down || a[i].at.x != b[i].at.x || a[i].at.y != b[i].at.y) return false;
  }
  return true;
}

TEST_F(HumanOnTrack, OneSeedPlaysOneGameAndAnotherSeedAnother) {
  const std::vector<Finger> first = Play(11);
  const std::vector<Finger> again = Play(11);
  const std::vector<Finger> other = Play(12);
  EXPECT_TRUE(Same(first, again));
  EXPECT_FALSE(Same(first, other));
}

// A track in the planner's terms: the best offset is `best` (worth 10 there, falling off
// to 0 four units away).
SteerPlan PlanWithBestAt(float best, float anchor_x) {
  SteerPlan plan;
  plan.max_offset = 3.0f;
  plan.pixels_per_unit = 125.0f;  // the steering rule: 375 pixels per MaxOffset
  plan.anchor_x = anchor_x;
  plan.swarm_speed = 8.0f;
  for (float c = -3.0f; c <= 3.0f + 1e-4f; c += 0.25f) {
    plan.options.push_back(
        autoplay::Option{c, std::max(0.0f, 10.0f - 2.5f * std::abs(c - best)), 0});
  }
  return plan;
}

// The swarm on the centre line sees nothing to steer for; at t = 1 s a gate comes into view
// at offset +2. It reaches the gate's row `row_after` seconds later; the finger moves the
// offset by the steering rule. Returns how far the offset moved from the moment the gate
// appeared to the moment the row is reached; checks the finger's speed on the way.
float MoveTowardGate(uint64_t seed, double row_after) {
  HumanPlayer human(0.5f, seed);
  const engine::Vec2 screen(750.0f, 1334.0f);
  const float dt = 1.0f / 60.0f;
  const float max_step = human.Traits().drag_speed * ShoalSperm::kReferenceScreenWidth * dt;
  Finger finger{true, engine::Vec2(375.0f, 534.0f)};
  float anchor = 0.0f;
  float anchor_when_seen = 0.0f;
  const double appears = 1.0;
  for (int frame = 0; frame * dt < appears + row_after; ++frame) {
    const double now = frame * dt;
    if (now < appears) anchor_when_seen = anchor;
    const SteerPlan plan = PlanWithBestAt(now < appears ? 0.0f : 2.0f, anchor);
    const Finger next = human.Steer(plan, finger, screen, now, dt);
    if (next.down && finger.down) {
      const float dx = next.at.x - finger.at.x;
      EXPECT_LE(std::abs(dx), max_step + 1e-3f) << "seed " << seed << " at " << now;
      anchor = std::clamp(anchor + dx / plan.pixels_per_unit, -3.0f, 3.0f);
    }
    finger = next;
  }
  return anchor - anchor_when_seen;
}

TEST(HumanPlayer, MissesAGateThatComesInsideItsReactionTime) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    EXPECT_EQ(MoveTowardGate(seed, 0.1), 0.0f) << "seed " << seed;
  }
}

TEST(HumanPlayer, ReachesAGateSeenASecondAhead) {
  int reached = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    if (MoveTowardGate(seed, 1.0) > 1.0f) ++reached;
  }
  // Only a rare slip or a wide aim misses it.
  EXPECT_GE(reached, 17);
}

TEST(HumanPlayer, SkillSharpensEveryTrait) {
  const HumanTraits weak = HumanTraitsAt(0.0f);
  const HumanTraits middle = HumanTraitsAt(0.5f);
  const HumanTraits strong = HumanTraitsAt(1.0f);
  EXPECT_NEAR(middle.reaction_mean, 0.25f, 1e-6f);
  EXPECT_GT(weak.reaction_mean, middle.reaction_mean);
  EXPECT_GT(middle.reaction_mean, strong.reaction_mean);
  EXPECT_LT(weak.drag_speed, strong.drag_speed);
  EXPECT_GT(weak.aim_error, strong.aim_error);
  EXPECT_GT(weak.slip_chance, strong.slip_chance);
  EXPECT_LT(weak.gate_view, strong.gate_view);
  // Out of range and not a number: the ends and the default.
  EXPECT_EQ(HumanTraitsAt(-3.0f).reaction_mean, weak.reaction_mean);
  EXPECT_EQ(HumanTraitsAt(7.0f).reaction_mean, strong.reaction_mean);
  EXPECT_EQ(HumanTraitsAt(std::numeric_limits<float>::quiet_NaN()).reaction_mean,
            middle.reaction_mean);
}

// A row "x5 | +8" ahead of a swarm of three on the centre line, and a barrier behind the
// "x5" side.
struct BarrierCase {
  const char* name;
  int members;
  int toll;
  bool takes_product;  // the best offset is on the "x5" side
};

class BotReadsBarriers : public ::testing::TestWithParam<BarrierCase> {};

autoplay::TrackAhead RowWithBarrierBehindLeft(int members, int toll) {
  autoplay::TrackAhead ahead;
  for (int i = 0; i < members; ++i) {
    const float angle = static_cast<float>(i) * 2.4f;
    ahead.members.push_back(
        autoplay::Member{0.2f * std::cos(angle), 0.2f * std::sin(angle), 0.15f});
  }
  ahead.front = 0.35f;
  ahead.swarm_speed = 8.0f;
  ahead.member_speed = 0.0f;  // a grown swarm does not spread into the other gate
  // Gates far enough apart that the swarm cannot take both.
  ahead.row = {autoplay::Gate{{-3.4f, -1.5f, 5.0f, 5.4f}, "x5"},
               autoplay::Gate{{1.5f, 3.4f, 5.0f, 5.4f}, "+8"}};
  ahead.row_z = 5.0f;
  ahead.barriers = {autoplay::Barrier{{-4.4f, -1.5f, 8.0f, 8.5f}, toll}};
  return ahead;
}

TEST_P(BotReadsBarriers, PicksTheGateThatPaysForTheBarrier) {
  const BarrierCase& c = GetParam();
  const autoplay::TrackAhead ahead = RowWithBarrierBehindLeft(c.members, c.toll);
  autoplay::Option best{0.0f, -std::numeric_limits<float>::infinity(), 0};
  for (float offset = -3.0f; offset <= 3.0f + 1e-4f; offset += 0.25f) {
    const autoplay::Option o = autoplay::Evaluate(ahead, offset, offset, 0.0f);
    if (o.score > best.score) best = o;
  }
  EXPECT_GT(best.score, 0.0f) << "a choice survives";
  EXPECT_EQ(best.offset < 0.0f, c.takes_product) << "best offset " << best.offset;
}

INSTANTIATE_TEST_SUITE_P(
    Tolls, BotReadsBarriers,
    ::testing::Values(BarrierCase{"CheapBarrier", 3, 1, true},      // 15 - 1 > 11
                      BarrierCase{"DearBarrier", 3, 6, false},      // 15 - 6 < 11
                      BarrierCase{"DeadlyBarrier", 3, 15, false}),  // 15 - 15: lost
    [](const ::testing::TestParamInfo<BarrierCase>& info) { return std::string(info.param.name); });

// A barrier across the whole track that costs more members than the swarm has: no offset
// survives it, and every offset is worth less than the cheapest survivor.
TEST(BotReadsBarriers, NoOffsetSurvivesABarrierDearerThanTheSwarm) {
  autoplay::TrackAhead ahead = RowWithBarrierBehindLeft(3, 3);
  ahead.row.clear();
  ahead.row_z = std::numeric_limits<float>::infinity();
  ahead.barriers = {autoplay::Barrier{{-4.4f, 4.4f, 3.0f, 3.5f}, 3}};
  for (float offset : {-2.0f, 0.0f, 2.0f}) {
    EXPECT_LT(autoplay::Evaluate(ahead, offset, offset, 0.0f).score, 0.0f) << offset;
  }
  ahead.barriers.front().toll = 2;
  EXPECT_GT(autoplay::Evaluate(ahead, 0.0f, 0.0f, 0.0f).score, 0.0f);
}

}  // namespace
}  // namespace e2e
