#pragma once
// The day's level: drawn from the shipped cells by a generator seeded from the date (UTC),
// under the rules that keep it a level of this game, and accepted only once proven. Every
// machine draws the same candidates for a date (integer arithmetic only), so every device
// that proves them alike offers the same level.

#include <optional>
#include <string>
#include <vector>

#include "game/level_config.h"

namespace runs {

inline constexpr int kDailyMinCells = 5;
inline constexpr int kDailyMaxCells = 8;
inline constexpr int kDailyCandidates = 24;  // tried in order for a date

// "YYYY-MM-DD" of a real day (1970 … 9999), else nothing.
std::optional<std::string> ParseDailyDate(const std::string& text);
// Today's date in UTC.
std::string TodayUtc();

// Candidate `candidate` of `date`, made from `table`'s cells: a lesson cell first (one that
// starts a level of the table), then challenges of at least three kinds (cell ids "K_nn",
// K the kind; no cell twice), the endless stretch last (an "E_" cell), 5 to 8 cells in all,
// in one of the table's looks. Its ID is 0 (no entry of the table). Nothing when the table
// lacks a lesson, an endless cell or three kinds of challenge.
std::optional<LevelData> DailyCandidate(const LevelConfig& table, const std::string& date,
                                        int candidate);

// What the bot found when it played a candidate.
struct DailyProof {
  std::string date;
  int candidate = 0;
  LevelData level;
  std::vector<std::string> layout_faults;  // lines the game logged laying it out
  int bot_runs = 0;
  int bot_wins = 0;
  std::vector<double> win_durations;  // seconds from the start press to the win screen
  bool idle_won = false;              // the player who presses once and never steers
};

inline constexpr int kDailyBotRuns = 10;
inline constexpr int kDailyBotWinsNeeded = 8;
inline constexpr double kDailyShortestWin = 25.0;
inline constexpr double kDailyLongestWin = 60.0;

// The rules a proven level meets: it lays out without a fault, the bot wins at least 8 of
// its 10 seeded runs, the idle player loses, every winning run lasts 25 to 60 s.
bool DailyAccepted(const DailyProof& proof);
// One line per rule that failed (empty when accepted).
std::vector<std::string> DailyRefusals(const DailyProof& proof);

}  // namespace runs
