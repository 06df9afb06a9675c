// Two copies of the game on one data folder, as two processes (two windows, a restarted game
// while the old one still runs): each loads the progress once at its start and then wins
// levels, saving after each win. Whatever the order of the saves, the folder ends with the
// furthest level either copy reached and every reward that either copy paid.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/saturating.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game_data.h"
#include "game/user.h"
#include "reliability_support.h"
#include "tests/support/case_name.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveKey = "Morrowseed_SAVE_DATA";
constexpr const char* kStart = R"({"money":7,"level":1})";
// Distinct rewards, so that the final money tells how many wins of each copy it holds.
constexpr int32_t kRewards[2] = {10, 1000};

// What a copy says after each saved win: the level and money it holds now.
struct Report {
  int32_t level = 0;
  int32_t money = 0;
};

// One copy of the game: loads the progress, then for each byte read from `turns` (or at
// once, `wins` times, when `turns` is -1) wins a level paying `reward` and saves, reporting
// each save on `reports`. Never returns.
[[noreturn]] void PlayAsACopy(const fs::path& data_dir, int turns, int reports, int wins,
                              int32_t reward) {
  engine::ScopedLogCapture quiet;
  engine::World world;
  engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
  engine::Runtime::Of(world).SetPreferences(
      std::make_unique<engine::FilePreferenceStore>(data_dir));
  User& user = User::Instance();  // loads now, before any win of either copy
  Report ready{user.Data().level, user.Data().money};
  if (::write(reports, &ready, sizeof ready) != sizeof ready) ::_exit(3);
  for (int win = 0; win < wins; ++win) {
    char turn = 0;
    if (turns >= 0 && ::read(turns, &turn, 1) != 1) ::_exit(4);
    user.AdvanceLevel();
    user.AddMoney(reward);
    user.save();
    Report saved{user.Data().level, user.Data().money};
    if (::write(reports, &saved, sizeof saved) != sizeof saved) ::_exit(5);
  }
  // A save refused while the other copy held the lock is tried again as the game plays on.
  for (int frame = 0; user.SaveRetryDue() && frame < 60 * 60; ++frame) {
    world.Tick(1.0f / 60.0f);
  }
  ::_exit(user.SaveRetryDue() ? 6 : 0);
}

struct Copy {
  pid_t pid = -1;
  int turns = -1;    // the parent writes a byte to let the copy win once
  int reports = -1;  // the copy's reports
};

Copy StartCopy(const fs::path& data_dir, int wins, int32_t reward, bool take_turns) {
  int turn_pipe[2] = {-1, -1};
  int report_pipe[2] = {-1, -1};
  if (take_turns && ::pipe(turn_pipe) != 0) return {};
  if (::pipe(report_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (take_turns) ::close(turn_pipe[1]);
    ::close(report_pipe[0]);
    PlayAsACopy(data_dir, take_turns ? turn_pipe[0] : -1, report_pipe[1], wins, reward);
  }
  if (take_turns) ::close(turn_pipe[0]);
  ::close(report_pipe[1]);
  return {pid, take_turns ? turn_pipe[1] : -1, report_pipe[0]};
}

bool ReadReport(const Copy& copy, Report* report) {
  return ::read(copy.reports, report, sizeof *report) == static_cast<ssize_t>(sizeof *report);
}

::testing::AssertionResult EndedWell(Copy& copy) {
  if (copy.turns >= 0) ::close(copy.turns);
  ::close(copy.reports);
  int status = 0;
  if (::waitpid(copy.pid, &status, 0) != copy.pid) return ::testing::AssertionFailure() << "lost";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return ::testing::AssertionFailure() << "the copy ended with status " << status;
  }
  return ::testing::AssertionSuccess();
}

GameData LoadAsTheGameDoes(const fs::path& data_dir) {
  engine::World world;
  engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
  engine::Runtime::Of(world).SetPreferences(
      std::make_unique<engine::FilePreferenceStore>(data_dir));
  return User::Instance().Data();
}

void SaveStart(const fs::path& data_dir) {
  engine::FilePreferenceStore store(data_dir);
  store.SetString(kSaveKey, kStart);
  ASSERT_TRUE(store.Flush());
}

// Each character is a win of copy "A" or "B", in that order; both copies started before the
// first one.
class InterleavedWinsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InterleavedWinsTest, EndWithTheFurthestLevelAndEveryReward) {
  const std::string order = GetParam();
  TempFolder data_dir("two_copies");
  SaveStart(data_dir.path());
  int wins[2] = {0, 0};
  for (char who : order) ++wins[who - 'A'];
  Copy copies[2];
  for (int c = 0; c < 2; ++c) {
    copies[c] = StartCopy(data_dir.path(), wins[c], kRewards[c], true);
    ASSERT_GT(copies[c].pid, 0);
    Report ready;
    ASSERT_TRUE(ReadReport(copies[c], &ready));
    EXPECT_EQ(ready.level, 1);
  }
  int32_t furthest = 1;
  int32_t paid = 0;
  for (char who : order) {
    Copy& copy = copies[who - 'A'];
    ASSERT_EQ(::write(copy.turns, "w", 1), 1);
    Report saved;
    ASSERT_TRUE(ReadReport(copy, &saved)) << "copy " << who << " stopped";
    furthest = std::max(furthest, saved.level);
    paid += kRewards[who - 'A'];
    EXPECT_GE(saved.money, 7 + paid - kRewards[1 - (who - 'A')] * wins[1 - (who - 'A')])
        << "a copy never holds less than its own gains";
  }
  for (Copy& copy : copies) ASSERT_TRUE(EndedWell(copy));
  const GameData loaded = LoadAsTheGameDoes(data_dir.path());
  EXPECT_EQ(loaded.level, furthest);
  EXPECT_GE(loaded.level, 1 + std::max(wins[0], wins[1]));
  EXPECT_EQ(loaded.money, 7 + paid) << "every reward counted once";
}

INSTANTIATE_TEST_SUITE_P(Orders, InterleavedWinsTest,
                         ::testing::Values("AAB", "BAA", "ABAB", "BBBA", "AABBBA", "ABBAABBA"),
                         [](const auto& info) { return test_support::CaseName(info.param); });

// Both copies win as fast as they can, so that their saves overlap: the lock keeps every
// reward. `prepare` leaves the data folder as a case finds it.
void RaceTwoCopies(void (*prepare)(const fs::path& data_dir)) {
  constexpr int kWins = 150;
  TempFolder data_dir("two_copies_race");
  SaveStart(data_dir.path());
  prepare(data_dir.path());
  Copy copies[2];
  for (int c = 0; c < 2; ++c) {
    copies[c] = StartCopy(data_dir.path(), kWins, kRewards[c], false);
    ASSERT_GT(copies[c].pid, 0);
  }
  int32_t furthest = 1;
  for (Copy& copy : copies) {
    Report report;
    while (ReadReport(copy, &report)) furthest = std::max(furthest, report.level);
    ASSERT_TRUE(EndedWell(copy));
  }
  const GameData loaded = LoadAsTheGameDoes(data_dir.path());
  EXPECT_EQ(loaded.money, 7 + kWins * (kRewards[0] + kRewards[1]));
  EXPECT_EQ(loaded.level, furthest);
  EXPECT_GE(loaded.level, 1 + kWins);
}

TEST(TwoCopiesRacing, KeepEveryRewardOfEitherCopy) {
  RaceTwoCopies([](const fs::path&) {});
}

// Neither copy can open prefs.lock (a link planted there): the folder's own lock still
// keeps every reward once.
TEST(TwoCopiesRacing, KeepEveryRewardWhenTheLockFileCannotBeOpened) {
  RaceTwoCopies([](const fs::path& data_dir) {
    fs::remove(data_dir / engine::FilePreferenceStore::kWriteLockName);
    fs::create_symlink("/nonexistent/prefs.lock",
                       data_dir / engine::FilePreferenceStore::kWriteLockName);
  });
}

}  // namespace
}  // namespace reliability
