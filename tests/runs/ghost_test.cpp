// Ghosts: their text keeps the run to 1/50 of a unit within the size budget, a changed text
// is refused, and the book keeps the better run per level, merging two copies alike.
#include "runs/ghost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "runs/ghost_book.h"

namespace runs {
namespace {

// A run of `seconds` swaying across the track, growing and shrinking.
Ghost Swaying(double seconds, int32_t reward) {
  Ghost g;
  g.reward = reward;
  g.duration = seconds;
  // Time is worked out from the index, so rounding does not add up over a long run. At 0.1 s a run
  // of one second gets samples 0 to 10, eleven in all.
  for (int i = 0; i * g.interval <= seconds; ++i) {
    const double t = i * g.interval;
    // x stays within 2.5 on either side, z grows by 5 units a second, and the count moves between
    // 2 and 18 with its fraction cut off.
    g.samples.push_back({static_cast<float>(2.5 * std::sin(t * 1.3)), static_cast<float>(5.0 * t),
                         static_cast<int32_t>(10 + 8 * std::sin(t * 0.4))});
  }
  return g;
}

TEST(Ghost, ItsTextKeepsTheRunWithinTheSizeBudget) {
  for (const double seconds : {5.0, 50.0, 60.0}) {
    const Ghost g = Swaying(seconds, 300);
    const std::string text = EncodeGhost(g);
    EXPECT_LE(text.size(), kMaxGhostText) << seconds << " s";
    const std::optional<Ghost> back = DecodeGhost(text);
    ASSERT_TRUE(back.has_value()) << seconds << " s";
    EXPECT_EQ(back->reward, 300);
    EXPECT_NEAR(back->duration, seconds, 1e-3);
    // The loop below indexes both lists by the size of the first, so a difference in length has to
    // stop the test here.
    ASSERT_EQ(back->samples.size(), g.samples.size()) << "a minute fits at 0.1 s";
    for (size_t i = 0; i < g.samples.size(); ++i) {
      // Rounding to the nearest 1/50 is off by at most 0.01; the further 0.001 leaves room for
      // float arithmetic.
      EXPECT_NEAR(back->samples[i].x, g.samples[i].x, 0.011) << i;
      EXPECT_NEAR(back->samples[i].z, g.samples[i].z, 0.011) << i;
      EXPECT_EQ(back->samples[i].count, g.samples[i].count) << i;
    }
  }
}

TEST(Ghost, ALongRunIsKeptCoarserNotCut) {
  const Ghost g = Swaying(600.0, 1);  // ten minutes
  const std::optional<Ghost> back = DecodeGhost(EncodeGhost(g));
  ASSERT_TRUE(back.has_value());
  EXPECT_LE(EncodeGhost(g).size(), kMaxGhostText);
  EXPECT_GT(back->interval, g.interval);
  // The last kept sample may lie up to one coarse interval before the end. At 5 units a second
  // that is 5 times the interval, with 0.02 on top for rounding: an interval of 1 s would allow
  // 5.02 units.
  EXPECT_NEAR(back->samples.back().z, g.samples.back().z, 5.0 * back->interval + 0.02)
      << "it still reaches the end";
}

TEST(Ghost, AChangedOrCutTextIsRefused) {
  const std::string text = EncodeGhost(Swaying(10.0, 5));
  for (size_t at = 0; at < text.size(); at += 7) {
    std::string changed = text;
    // Picks a letter that surely differs from the one in place, so that every turn is a real
    // change.
    changed[at] = changed[at] == 'Q' ? 'R' : 'Q';
    EXPECT_FALSE(DecodeGhost(changed).has_value()) << at;
  }
  EXPECT_FALSE(DecodeGhost(text.substr(0, text.size() - 3)).has_value());
  EXPECT_FALSE(DecodeGhost("").has_value());
  EXPECT_FALSE(DecodeGhost("not a ghost").has_value());
}

TEST(Ghost, IsFollowedBetweenItsSamples) {
  Ghost g;
  g.samples = {{0, 0, 5}, {1, 2, 7}};
  EXPECT_EQ(GhostAt(g, -1.0)->z, 0.0f);
  // With samples 0.1 s apart, 0.05 is halfway, and x goes from 0 to 1, hence 0.5. The count is not
  // blended: it stays at the earlier sample's 5 until the next one is reached. Times before the
  // start give the first sample, and a ghost without samples gives nothing.
  EXPECT_FLOAT_EQ(GhostAt(g, 0.05)->x, 0.5f);
  EXPECT_EQ(GhostAt(g, 0.05)->count, 5);
  EXPECT_EQ(GhostAt(g, 9.0)->count, 7) << "the last sample after the end";
  EXPECT_FALSE(GhostAt(Ghost{}, 1.0).has_value());
}

// Two runs by reward and duration, with the answer expected of BetterGhost(a, b). For two equal
// runs that answer is false.
struct BetterCase {
  const char* name;
  int32_t reward_a;
  double duration_a;
  int32_t reward_b;
  double duration_b;
  bool a_better;
};
void PrintTo(const BetterCase& c, std::ostream* os) {
  *os << c.name;
}
class GhostBetter : public ::testing::TestWithParam<BetterCase> {};

TEST_P(GhostBetter, TheHigherRewardThenTheShorterTime) {
  const BetterCase& c = GetParam();
  // The samples are made for 1 and 2 seconds and the duration is then overwritten, so b has more
  // samples in every case. The outcome has to follow the reward and the duration, not the sample
  // count.
  Ghost a = Swaying(1.0, c.reward_a);
  a.duration = c.duration_a;
  Ghost b = Swaying(2.0, c.reward_b);
  b.duration = c.duration_b;
  EXPECT_EQ(BetterGhost(a, b), c.a_better);
  // The book keeps the better one whichever copy had it, in either order of merging.
  GhostBook first;
  first.Offer("3", a);
  GhostBook second;
  second.Offer("3", b);
  // MergeFrom changes the book it is called on, so each direction starts from its own copy and the
  // second merge sees an untouched `first`.
  GhostBook ab = first;
  ab.MergeFrom(second);
  GhostBook ba = second;
  ba.MergeFrom(first);
  // For two equal runs this picks b's values, which are a's as well, so the check holds whichever
  // copy was kept.
  const int32_t winner = c.a_better ? c.reward_a : c.reward_b;
  const double winner_time = c.a_better ? c.duration_a : c.duration_b;
  for (const GhostBook* book : {&ab, &ba}) {
    ASSERT_TRUE(book->Find("3").has_value());
    EXPECT_EQ(book->Find("3")->reward, winner);
    EXPECT_DOUBLE_EQ(book->Find("3")->duration, winner_time);
  }
  // Offered one after the other: only a better run replaces the kept one.
  GhostBook one;
  one.Offer("3", b);
  // Offer tells whether the run was taken. On a tie it returns false and the run already in the
  // book stays.
  EXPECT_EQ(one.Offer("3", a), c.a_better);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GhostBetter,
    ::testing::Values(BetterCase{"HigherReward", 400, 50.0, 300, 30.0, true},
                      BetterCase{"LowerReward", 300, 30.0, 400, 50.0, false},
                      BetterCase{"SameRewardFaster", 300, 29.5, 300, 30.0, true},
                      BetterCase{"SameRewardSlower", 300, 31.0, 300, 30.0, false},
                      BetterCase{"TheSameRun", 300, 30.0, 300, 30.0, false}),
    [](const ::testing::TestParamInfo<BetterCase>& info) { return info.param.name; });

TEST(GhostBook, KeepsTheLastFiftyLevelsAndSurvivesItsText) {
  GhostBook book;
  for (int level = 1; level <= 60; ++level) book.Offer(std::to_string(level), Swaying(1.0, level));
  // 60 levels are offered and 50 kept, so 1 to 10 drop out and 11 is the oldest left.
  EXPECT_EQ(book.Size(), GhostBook::kMaxLevels);
  EXPECT_FALSE(book.Find("10").has_value()) << "the oldest ten are let go";
  EXPECT_TRUE(book.Find("11").has_value());
  // Improving an old level makes it new again.
  book.Offer("11", Swaying(1.0, 1000));
  // The book is full, so this new level pushes one out. Level 11 was renewed just before, which
  // makes 12 the oldest.
  book.Offer("61", Swaying(1.0, 1));
  EXPECT_TRUE(book.Find("11").has_value());
  EXPECT_FALSE(book.Find("12").has_value());

  std::string why;
  const GhostBook back = GhostBook::Parse(book.ToJson(), &why);
  EXPECT_EQ(why, "");
  // Comparing the texts covers all fifty entries at once, with their order and stamps.
  EXPECT_EQ(back.ToJson(), book.ToJson());
  EXPECT_EQ(back.Find("11")->reward, 1000);
}

TEST(GhostBook, ABrokenEntryIsLeftOutAndTheOthersKept) {
  GhostBook book;
  book.Offer("1", Swaying(1.0, 7));
  std::string text = book.ToJson();
  // Everything after the first '[' is the good entry and the closing brackets. The undecodable
  // entry goes in front, so it has index 0, the place that the message has to name, and the good
  // one moves to index 1.
  const std::string broken =
      R"({"v":1,"ghosts":[{"key":"2","stamp":9,"ghost":"AAAA"},)" + text.substr(text.find('[') + 1);
  std::string why;
  const GhostBook back = GhostBook::Parse(broken, &why);
  EXPECT_NE(why.find("/ghosts/0"), std::string::npos) << why;
  EXPECT_EQ(back.Size(), 1u);
  EXPECT_EQ(back.Find("1")->reward, 7);
  // Valid JSON that is not a book gives an empty book.
  EXPECT_EQ(GhostBook::Parse("[1, 2]", &why).Size(), 0u);
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace runs
