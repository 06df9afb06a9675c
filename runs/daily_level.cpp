/*
 * Turns a date and a candidate number into a level, and judges the proof gathered by playing it.
 * DailyCandidate sorts the table's cell ids into pools and draws from them with one generator
 * seeded by both values. Each draw advances the same state, so the order of the draws is part of
 * the result: moving one changes the levels of every date. DailyAccepted holds no rules of its own
 * and asks whether DailyRefusals found nothing.
 */
#include "runs/daily_level.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>

namespace runs {
namespace {

// A small generator of its own (not the world's): the same numbers on every platform.
class DailyRandom {
 public:
  explicit DailyRandom(const std::string& seed_text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the text
    for (const char c : seed_text) {
      // The cast gives a byte above 127 the same value whether char is signed or not.
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
    state_ = h;
  }
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough over [0, n) for choosing cells.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_ = 0;
};

// The kind is the part before the first underscore: "AB_07" gives "AB", and an id without an
// underscore is its own kind.
std::string KindOf(const std::string& id) {
  const size_t underscore = id.find('_');
  return underscore == std::string::npos ? id : id.substr(0, underscore);
}

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::optional<std::string> ParseDailyDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int y = 0;
  int m = 0;
  int d = 0;
  const auto read = [&](size_t at, size_t len, int& out) {
    const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
    // from_chars stops quietly at the first character that is not a digit, so "1x" would read as
    // 1; comparing the end pointer refuses it.
    return ec == std::errc() && ptr == text.data() + at + len;
  };
  if (!read(0, 4, y) || !read(5, 2, m) || !read(8, 2, d)) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A minus sign passes from_chars, so a month of "-5" arrives as -5 and is refused here, before m
  // - 1 indexes the table.
  if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
  const int days = kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
  if (d > days) return std::nullopt;
  return text;
}

std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday);
  return text;
}

std::optional<LevelData> DailyCandidate(const LevelConfig& table, const std::string& date,
                                        int candidate) {
  // The pools, in a fixed order (sorted), from every cell the table names.
  std::set<std::string> lessons;
  std::set<std::string> endless;
  std::set<std::string> challenges;
  std::set<int> looks;
  for (const LevelData& level : table.Level) {
    if (level.SceneId > 0) looks.insert(level.SceneId);
    for (size_t c = 0; c < level.Cell.size(); ++c) {
      for (const std::string& id : level.Cell[c].Data) {
        // Tested before the position, so an "E_" cell that opens a level still goes to the endless
        // pool.
        if (id.rfind("E_", 0) == 0) {
          endless.insert(id);
        } else if (c == 0) {
          lessons.insert(id);
        } else {
          challenges.insert(id);
        }
      }
    }
  }
  // An id that opens one level and comes later in another counts as a lesson only, so the chosen
  // lesson cannot return as a challenge.
  for (const std::string& id : lessons) challenges.erase(id);
  std::set<std::string> kinds;
  for (const std::string& id : challenges) kinds.insert(KindOf(id));
  if (lessons.empty() || endless.empty() || kinds.size() < 3 || looks.empty()) {
    return std::nullopt;
  }
  DailyRandom random(date + "#" + std::to_string(candidate));
  const auto pick = [&](const std::set<std::string>& pool) {
    // The pool must not be empty, which the check above ensures. A set iterates in sorted order,
    // so the same number picks the same id everywhere.
    return *std::next(pool.begin(), static_cast<std::ptrdiff_t>(random.Below(pool.size())));
  };
  LevelData level;
  level.ID = 0;
  level.SceneId =
      *std::next(looks.begin(), static_cast<std::ptrdiff_t>(random.Below(looks.size())));
  const int cells =
      kDailyMinCells + static_cast<int>(random.Below(kDailyMaxCells - kDailyMinCells + 1));
  // The lesson and the endless cell take two places: 7 cells leave 5 for challenges, or fewer when
  // the pool is smaller. Three kinds mean at least three challenges, so the level never falls
  // below 5 cells.
  const int middle = std::min<int>(cells - 2, static_cast<int>(challenges.size()));
  level.Cell.push_back({{pick(lessons)}});
  // Challenges without repeats; the first three of three different kinds.
  std::vector<std::string> left(challenges.begin(), challenges.end());
  std::set<std::string> kinds_used;
  for (int i = 0; i < middle; ++i) {
    std::vector<std::string> choices;
    for (const std::string& id : left) {
      // The choices cannot run out: until three kinds are used, an unused kind still has its cells
      // in the list, and afterwards whatever is left qualifies.
      if (kinds_used.size() >= 3 || !kinds_used.count(KindOf(id))) choices.push_back(id);
    }
    const std::string id = choices[random.Below(choices.size())];
    kinds_used.insert(KindOf(id));
    left.erase(std::find(left.begin(), left.end(), id));
    level.Cell.push_back({{id}});
  }
  level.Cell.push_back({{pick(endless)}});
  return level;
}

std::vector<std::string> DailyRefusals(const DailyProof& proof) {
  std::vector<std::string> why;
  if (!proof.layout_faults.empty()) {
    why.push_back("the level logs faults when laid out: " + proof.layout_faults.front());
  }
  // Both counts are tested, so 8 wins in only 8 runs are still refused.
  if (proof.bot_runs < kDailyBotRuns || proof.bot_wins < kDailyBotWinsNeeded) {
    why.push_back("the bot won " + std::to_string(proof.bot_wins) + " of " +
                  std::to_string(proof.bot_runs) + " runs (at least " +
                  std::to_string(kDailyBotWinsNeeded) + " of " + std::to_string(kDailyBotRuns) +
                  " needed)");
  }
  if (proof.idle_won) why.push_back("the idle player wins it");
  for (const double d : proof.win_durations) {
    if (d < kDailyShortestWin || d > kDailyLongestWin) {
      char line[96];
      std::snprintf(line, sizeof line, "a winning run lasts %.1f s (25 to 60 s needed)", d);
      why.push_back(line);
      break;
    }
  }
  return why;
}

bool DailyAccepted(const DailyProof& proof) {
  return DailyRefusals(proof).empty();
}

}  // namespace runs
