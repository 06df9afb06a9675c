// The day's level: the same date draws the same candidates everywhere, and every candidate
// keeps the shape of a level of this game.
#include "runs/daily_level.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>

namespace runs {
namespace {

// Stream iterators read the whole file as it stands. A file that cannot be opened gives an empty
// text and no error of its own at that point. The check is an EXPECT because an ASSERT needs a
// void function, so after a failed parse the caller still goes on with whatever the table holds.
LevelConfig ShippedTable() {
  std::ifstream in(std::string(MS_RESOURCES_DIR) + "/Level.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LevelConfig table;
  std::string error;
  EXPECT_TRUE(LevelConfig::Parse(text, "Level.json", table, error)) << error;
  return table;
}

// One line per level, so that two levels can be compared and printed as text: scene 5 with first
// cells 1_01 and 6_05 gives "5: 1_01 6_05". Only the first entry of a cell's Data is written, and
// at(0) throws on a cell without any.
std::string Cells(const LevelData& level) {
  std::ostringstream out;
  out << level.SceneId << ":";
  for (const LevelCellData& c : level.Cell) out << " " << c.Data.at(0);
  return out.str();
}

TEST(DailyLevel, TheSameDateDrawsTheSameCandidates) {
  const LevelConfig table = ShippedTable();
  // Fixed here so that a change of the generator, or a platform that draws differently,
  // shows at once (the web build is checked against the same text in the browser).
  const std::optional<LevelData> first = DailyCandidate(table, "2026-12-25", 1);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(Cells(*first), "5: 1_01 6_05 5_05 3_06 E_2_09");
  for (int candidate = 0; candidate < 5; ++candidate) {
    // Both sides draw anew, so a generator that carried state from one call to the next would show
    // here.
    EXPECT_EQ(Cells(*DailyCandidate(table, "2026-12-25", candidate)),
              Cells(*DailyCandidate(table, "2026-12-25", candidate)));
  }
  // The candidate number and the date must each change the draw by themselves.
  EXPECT_NE(Cells(*DailyCandidate(table, "2026-12-25", 0)),
            Cells(*DailyCandidate(table, "2026-12-25", 1)));
  EXPECT_NE(Cells(*DailyCandidate(table, "2026-12-25", 0)),
            Cells(*DailyCandidate(table, "2026-12-26", 0)));
}

TEST(DailyLevel, EveryCandidateHasTheShapeOfALevel) {
  const LevelConfig table = ShippedTable();
  std::set<std::string> lessons;
  // Gathers every alternative of the first cell of each shipped level; a candidate has to open
  // with one of these.
  for (const LevelData& level : table.Level)
    lessons.insert(level.Cell.front().Data.begin(), level.Cell.front().Data.end());
  std::set<size_t> lengths;
  for (int day = 1; day <= 28; ++day) {
    for (int candidate = 0; candidate < 8; ++candidate) {
      // The day is padded to two digits, since a date such as "2026-1-01" is refused: day 3
      // becomes "2027-02-03". February 2027 has 28 days, so the loop names real days only.
      const std::string date = "2027-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      const std::optional<LevelData> level = DailyCandidate(table, date, candidate);
      ASSERT_TRUE(level.has_value()) << date;
      const std::string where = date + " #" + std::to_string(candidate) + " " + Cells(*level);
      // An ASSERT, because front() and back() below need cells. The 5 to 8 include the opening and
      // the closing cell, which leaves 3 to 6 between them.
      ASSERT_GE(level->Cell.size(), 5u) << where;
      ASSERT_LE(level->Cell.size(), 8u) << where;
      lengths.insert(level->Cell.size());
      EXPECT_TRUE(lessons.count(level->Cell.front().Data.at(0))) << where;
      // rfind with position 0 can match only at the start, so a result of 0 means that the id
      // begins with "E_".
      EXPECT_EQ(level->Cell.back().Data.at(0).rfind("E_", 0), 0u) << where;
      std::set<std::string> ids;
      std::set<char> kinds;
      // Skips the first and the last cell: with 5 cells, c runs over 1, 2 and 3. Writing c + 1 on
      // the left avoids subtracting from an unsigned size.
      for (size_t c = 1; c + 1 < level->Cell.size(); ++c) {
        const std::string& id = level->Cell[c].Data.at(0);
        EXPECT_TRUE(ids.insert(id).second) << where << ": " << id << " twice";
        EXPECT_NE(id.rfind("E_", 0), 0u) << where;
        // The first character counts as the kind, so 6_05 and 5_05 are two kinds. In a level of 5
        // cells all three middle ones must therefore differ in kind.
        kinds.insert(id[0]);
      }
      EXPECT_GE(kinds.size(), 3u) << where << ": a mix of challenges";
      EXPECT_GE(level->SceneId, 1) << where;
      EXPECT_LE(level->SceneId, 5) << where;
    }
  }
  // 28 days with 8 candidates make 224 draws. The set can hold four values only if 5, 6, 7 and 8
  // were all drawn.
  EXPECT_EQ(lengths.size(), 4u) << "every length from 5 to 8 occurs";
}

TEST(DailyLevel, ATableWithoutTheNeededCellsGivesNoCandidate) {
  LevelConfig table;
  // Only 2_01 stands between the opening and the closing cell, so three different kinds cannot be
  // found.
  table.Level.push_back({1, 1, {{{"1_01"}}, {{"2_01"}}, {{"E_1"}}}});
  EXPECT_FALSE(DailyCandidate(table, "2026-12-25", 0).has_value()) << "one kind of challenge";
}

struct DateCase {
  const char* text;
  bool valid;
};
// GoogleTest finds this by argument-dependent lookup and prints the date in its messages instead
// of the bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.text;
}
class DailyDate : public ::testing::TestWithParam<DateCase> {};
TEST_P(DailyDate, IsARealDay) {
  // Only whether a value comes back is compared, not the value itself.
  EXPECT_EQ(ParseDailyDate(GetParam().text).has_value(), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(
    Dates, DailyDate,
    ::testing::Values(DateCase{"2026-12-25", true}, DateCase{"2028-02-29", true},
                      DateCase{"2027-02-29", false}, DateCase{"2026-13-01", false},
                      DateCase{"2026-1-01", false}, DateCase{"2026-12-25x", false},
                      DateCase{"../../etc", false}, DateCase{"1969-12-31", false}),
    [](const ::testing::TestParamInfo<DateCase>& info) {
      // GoogleTest takes only letters, digits and underscores in such names, so "../../etc"
      // becomes "______etc". The cast is needed because isalnum is undefined for negative
      // characters.
      std::string name;
      for (const char* c = info.param.text; *c != 0; ++c) {
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
      }
      return name;
    });

TEST(DailyLevel, TheProofRules) {
  // This proof lies on the limits: 8 wins of 10, and wins of exactly 25 and 60 seconds, are still
  // accepted. Each copy below breaks a single rule, which is why exactly one refusal is expected
  // of it.
  DailyProof p;
  p.bot_runs = 10;
  p.bot_wins = 8;
  p.win_durations = {25.0, 60.0, 40.0};
  EXPECT_TRUE(DailyAccepted(p));
  DailyProof fewer = p;
  fewer.bot_wins = 7;
  DailyProof idle = p;
  idle.idle_won = true;
  DailyProof long_run = p;
  long_run.win_durations.push_back(60.5);
  DailyProof short_run = p;
  short_run.win_durations.push_back(24.0);
  DailyProof faulty = p;
  faulty.layout_faults = {"Runway: no cell template"};
  for (const DailyProof* refused : {&fewer, &idle, &long_run, &short_run, &faulty}) {
    EXPECT_FALSE(DailyAccepted(*refused));
    EXPECT_EQ(DailyRefusals(*refused).size(), 1u);
  }
}

}  // namespace
}  // namespace runs
