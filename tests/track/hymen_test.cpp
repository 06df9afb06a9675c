// The barrier: the swarm stopped, drawn together and carried to the anchor, the oldest
// members killed 0.95 / Num s apart, then the break one second after the arrival, or the
// barrier left standing when the swarm runs out.
#include "track/hymen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/text_label.h"
#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;
using track_test::TrackWorld;

constexpr float kStep = 0.01f;  // fine frames, so that timings can be read to 1/100 s

class HymenTest : public TrackWorld {
 protected:
  // A game holding a settled swarm of `members` at z = 0 on a straight path, and a
  // barrier whose anchor stands `distance` units ahead.
  void Build(int members, int num, float distance = 10.0f) {
    game = MakeGame();
    shoal = MakeShoal(members, Vec3(0.0f), &game->Owner());
    Seconds(4.0f, kStep);  // the members swim to their places (radius < 4 at speed 1)
    barrier = Spawn("Prefab/Barrier", Vec3(0, 0, distance - 1.0f));  // its anchor 1 ahead
    hymen = barrier->GetComponent<Hymen>();
    hymen->Num = num;
    anchor = barrier->FindChild("Anchor");
    wall = barrier->FindChild("Wall");
    label = barrier->FindChild("Label")->GetComponent<engine::TextLabel>();
    Frames(1, kStep);
    shoal->Move({Vec3(0.0f), Vec3(0, 0, 100)});
    members_at_entry = shoal->Sperms();
  }

  void Enter() { hymen->OnTriggerEntry(BodyOf(members_at_entry.front())); }

  bool Held() const { return shoal->Owner().Parent() == anchor; }
  bool Broken() const { return !wall->ActiveSelf(); }

  // Runs frames until `done` holds (at most `limit` seconds); the seconds it took.
  template <class F>
  double RunUntil(F done, float limit = 5.0f) {
    const double start = world.Time();
    while (!done() && world.Time() - start < limit) world.Tick(kStep);
    return world.Time() - start;
  }

  // Runs for `seconds` and records, relative to the start, when Num went down and every
  // label text that was shown.
  void Record(float seconds, std::vector<double>& kills, std::vector<std::string>& labels) {
    const double start = world.Time();
    int num = hymen->Num;
    labels.push_back(label->Text());
    while (world.Time() - start < seconds) {
      world.Tick(kStep);
      if (hymen->Num != num) kills.push_back(world.Time() - start);
      num = hymen->Num;
      if (label->Text() != labels.back()) labels.push_back(label->Text());
    }
  }

  Game* game = nullptr;
  ShoalSperm* shoal = nullptr;
  SceneObject* barrier = nullptr;
  Hymen* hymen = nullptr;
  SceneObject* anchor = nullptr;
  SceneObject* wall = nullptr;
  engine::TextLabel* label = nullptr;
  std::vector<Ref<Sperm>> members_at_entry;
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  // One frame late at most: a countdown completes in the frame after its time ran out.
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.025) << i;
}

TEST_F(HymenTest, EntryStopsTheSwarmAndDrawsItTogether) {
  Build(20, 5);
  const float r = shoal->CurRadius();
  std::vector<Vec3> before;
  for (const Ref<Sperm>& m : members_at_entry) before.push_back(m->Owner().LocalPosition());
  Enter();
  EXPECT_TRUE(hymen->Processing());
  EXPECT_FALSE(shoal->IsMoving());
  EXPECT_FALSE(shoal->CanOpt);
  for (size_t i = 0; i < members_at_entry.size(); ++i) {
    const Sperm& m = *members_at_entry[i];
    EXPECT_EQ(m.Speed(), 5.0f);
    ASSERT_TRUE(m.TargetLocalPos().has_value());
    const Vec3 target = *m.TargetLocalPos();
    EXPECT_NEAR(glm::length(target - before[i] * (0.5f / r)), 0.0f, 1e-5f) << i;
  }
  // Each member slows down again when its shrinking motion completes.
  const auto all_slow = [&] {
    for (const Ref<Sperm>& m : members_at_entry) {
      if (m->Speed() != 1.0f) return false;
    }
    return true;
  };
  // The longest way, from the rim (r of 20 is about 3.35) to radius 0.5, takes 0.57 s.
  EXPECT_LT(RunUntil(all_slow, 1.0f), 0.6);
}

TEST_F(HymenTest, RushCarriesTheSwarmTenUnitsInTwoPointOneSeconds) {
  Build(4, 5, 10.0f);
  SceneObject* shoal_anchor = shoal->ShoalAnchor.Get();
  shoal_anchor->SetLocalPosition(Vec3(2, 0, 0));  // a steering offset
  shoal->Owner().SetPosition(Vec3(0.5f, 0, 0));
  Enter();
  RunUntil([] { return false; }, 1.05f);
  EXPECT_NEAR(shoal->Owner().Position().z, 5.0f, 0.1f);
  EXPECT_NEAR(shoal->Owner().Position().x, 0.5f, 1e-5f);  // x and y are kept
  EXPECT_NEAR(shoal_anchor->LocalPosition().x, 1.0f, 0.05f);
  EXPECT_FALSE(Held());

  const double arrival = 1.05 + RunUntil([&] { return Held(); });
  EXPECT_NEAR(arrival, 2.1, 0.025);
  EXPECT_NEAR(shoal->Owner().Position().z, 10.0f, 1e-4f);
  EXPECT_EQ(shoal_anchor->LocalPosition(), Vec3(0.0f));
}

TEST_F(HymenTest, SecondEntryIsIgnored) {
  Build(6, 2);
  Enter();
  RunUntil([] { return false; }, 1.0f);
  hymen->OnTriggerEntry(BodyOf(members_at_entry.back()));  // mid-rush
  const double arrival = 1.0 + RunUntil([&] { return Held(); });
  EXPECT_NEAR(arrival, 2.1, 0.025);  // not restarted
  RunUntil([&] { return Broken(); }, 2.0f);
  EXPECT_TRUE(Broken());
  EXPECT_EQ(shoal->SpermCount(), 4);
}

TEST_F(HymenTest, TwentyMembersAtFiveLoseFiveThenBreakAndMoveOn) {
  Build(20, 5);
  Enter();
  EXPECT_FALSE(wall->GetComponent<engine::Animator>()->Enabled());
  RunUntil([&] { return Held(); });
  ASSERT_TRUE(Held());
  EXPECT_TRUE(wall->GetComponent<engine::Animator>()->Enabled());

  std::vector<double> kills;
  std::vector<std::string> labels;
  Record(0.95f, kills, labels);
  ExpectTimes(kills, {0.01, 0.2, 0.39, 0.58, 0.77});
  EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  // The oldest members died, in order.
  for (size_t i = 0; i < members_at_entry.size(); ++i) {
    EXPECT_EQ(!members_at_entry[i], i < 5) << i;
  }
  EXPECT_EQ(EffectCount("effect_die"), 5);
  EXPECT_EQ(Vibrations(), 5);
  EXPECT_FALSE(Broken());

  const double since_arrival = 0.95 + RunUntil([&] { return Broken(); });
  EXPECT_NEAR(since_arrival, 1.0, 0.025);
  EXPECT_EQ(shoal->SpermCount(), 15);
  EXPECT_EQ(shoal->Owner().Parent(), &game->Owner());
  EXPECT_TRUE(shoal->IsMoving());
  EXPECT_TRUE(shoal->CanOpt);
  ASSERT_EQ(EffectCount("effcet_blast"), 1);
  const Vec3 blast = FirstEffect("effcet_blast")->Position();
  EXPECT_NEAR(glm::length(blast - barrier->FindChild("RushPoint")->Position()), 0.0f, 1e-5f);
  // Every survivor is placed anew, as a fresh member over the full formation radius, and
  // swims there.
  std::vector<Vec3> placed;
  for (const Ref<Sperm>& m : shoal->Sperms()) {
    EXPECT_EQ(m->LastShoalRadius, ShoalSperm::FormationRadius(15));
    placed.push_back(m->Owner().LocalPosition());
  }
  const float z = shoal->Owner().Position().z;
  Seconds(1.0f, kStep);
  int swam = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    swam += shoal->Sperms()[i]->Owner().LocalPosition() != placed[i] ? 1 : 0;
  }
  EXPECT_EQ(swam, 15);
  EXPECT_NEAR(shoal->Owner().Position().z - z, shoal->Speed, 0.1f);  // advancing again
  EXPECT_EQ(label->Text(), "0");
}

TEST_F(HymenTest, ThreeMembersAtFiveAreWipedOutAndTheBarrierStands) {
  Build(3, 5);
  Enter();
  RunUntil([&] { return Held(); });
  std::vector<double> kills;
  std::vector<std::string> labels;
  Record(2.0f, kills, labels);
  ExpectTimes(kills, {0.01, 0.2, 0.39});
  EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2"}));
  EXPECT_EQ(hymen->Num, 2);
  EXPECT_EQ(shoal->SpermCount(), 0);
  EXPECT_FALSE(wall->GetComponent<engine::Animator>()->Enabled());
  EXPECT_FALSE(Broken());
  EXPECT_EQ(EffectCount("effcet_blast"), 0);
  EXPECT_TRUE(Held());
  EXPECT_FALSE(shoal->IsMoving());
}

TEST_F(HymenTest, BarrierOfZeroTakesNobodyAndBreaksAfterOneSecond) {
  Build(4, 0);
  Enter();
  RunUntil([&] { return Held(); });
  const double held_for = RunUntil([&] { return Broken(); }, 2.0f);
  EXPECT_NEAR(held_for, 1.0, 0.025);
  EXPECT_EQ(shoal->SpermCount(), 4);
  EXPECT_EQ(hymen->Num, 0);
  EXPECT_EQ(EffectCount("effect_die"), 0);
  EXPECT_EQ(EffectCount("effcet_blast"), 1);
  EXPECT_TRUE(shoal->IsMoving());
}

TEST_F(HymenTest, MemberDestroyedBeforeItsTurnIsSkippedAndNotCounted) {
  Build(8, 5);
  Enter();
  RunUntil([&] { return Held(); });
  members_at_entry[1]->Kill();  // killed by something else before its turn
  Seconds(0.9f, kStep);
  EXPECT_EQ(hymen->Num, 1);  // four kills by the barrier
  EXPECT_EQ(shoal->SpermCount(), 3);
  for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(members_at_entry[i]) << i;
  EXPECT_TRUE(members_at_entry[5]);
}

TEST_F(HymenTest, SwarmAdvancingIntoTheVolumeStartsItOnce) {
  Build(6, 2);
  const double reached = RunUntil([&] { return hymen->Processing(); }, 4.0f);
  EXPECT_LT(reached, 3.5);  // the first members reach z = 9 at speed 3
  EXPECT_FALSE(shoal->IsMoving());
  RunUntil([&] { return Broken(); }, 3.0f);
  EXPECT_TRUE(Broken());
  EXPECT_EQ(shoal->SpermCount(), 4);  // the other members' entries changed nothing
}

TEST_F(HymenTest, StrangerDoesNotStartTheSequence) {
  Build(2, 1);
  hymen->OnTriggerEntry(Stranger());
  EXPECT_FALSE(hymen->Processing());
  EXPECT_TRUE(shoal->IsMoving());
}

}  // namespace
