// Saved progress survives a crash at any moment and a save that cannot be written: a child
// process saves a growing record through the real preference file until it is killed, and
// the game started afterwards always loads a whole record, the last confirmed one or newer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game_data.h"
#include "game/user.h"
#include "reliability_support.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// The save key of the test content's game (its Project.json names it "Morrowseed").
constexpr const char* kSaveKey = "Morrowseed_SAVE_DATA";
constexpr int kKills = 250;
// Kills land up to this long after the child has opened the store: long enough to span many
// saves, so that the moments of a save's steps are all hit.
constexpr int kLongestDelayMicroseconds = 4000;

// What a game started on `data_dir` loads, and what it logged while loading.
struct Loaded {
  GameData data;
  std::vector<std::string> log;
};

Loaded LoadAsTheGameDoes(const fs::path& data_dir) {
  engine::ScopedLogCapture log;
  engine::World world;
  engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
  engine::Runtime::Of(world).SetPreferences(
      std::make_unique<engine::FilePreferenceStore>(data_dir));
  Loaded loaded{User::Instance().Data(), {}};
  loaded.log = log.Lines();
  return loaded;
}

// A file of the store on disk is either absent or a whole object of strings whose record,
// when present, is one the child wrote: {"money":N,"level":N}.
::testing::AssertionResult IsWholeOrAbsent(const fs::path& file) {
  if (!fs::exists(file)) return ::testing::AssertionSuccess();
  const auto parsed = engine::ParseJson(ReadFile(file), file.string());
  if (!parsed) return ::testing::AssertionFailure() << parsed.error().Message();
  const auto& root = parsed.value();
  if (!root.is_object()) return ::testing::AssertionFailure() << file << " is not an object";
  const auto record = root.find(kSaveKey);
  if (record == root.end()) return ::testing::AssertionSuccess();
  if (!record->is_string()) return ::testing::AssertionFailure() << file << ": record not a string";
  const auto fields = engine::ParseJson(record->get<std::string>(), "record");
  if (!fields || !fields.value().is_object() || fields.value().value("money", -1) < 0 ||
      fields.value().value("money", -1) != fields.value().value("level", -2)) {
    return ::testing::AssertionFailure() << file << ": broken record " << *record;
  }
  return ::testing::AssertionSuccess();
}

// The child: saves {"money":n,"level":n} for n = first, first + 1, … through the preference
// file, and after each save that reported success writes n to `report_fd`. Before the first
// save it writes first - 1 as the sign that it is running. Never returns.
[[noreturn]] void SaveUntilKilled(const fs::path& data_dir, int32_t first, int report_fd) {
  engine::ScopedLogCapture quiet;
  engine::FilePreferenceStore store(data_dir);
  int32_t ready = first - 1;
  if (::write(report_fd, &ready, sizeof ready) != sizeof ready) ::_exit(3);
  for (int32_t n = first;; ++n) {
    store.SetString(kSaveKey, GameDataToJson(GameData{n, n}));
    if (!store.Flush()) ::_exit(4);
    if (::write(report_fd, &n, sizeof n) != sizeof n) ::_exit(5);
  }
}

// Every value the child reported, in order (the pipe's end once the child is gone).
std::vector<int32_t> ReadReports(int fd) {
  std::vector<int32_t> reports;
  int32_t n = 0;
  while (::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reports.push_back(n);
  return reports;
}

TEST(CrashSafeProgress, AKillAtAnyMomentOfASaveLeavesTheLastConfirmedRecordOrANewerOne) {
  TempFolder data_dir("crash_safe");
  std::mt19937 random(20261223);  // fixed: the same delays every run
  std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
  int32_t previous = 1;  // the record a first start has: {"money":0,"level":1} means nothing saved
  int mid_save_kills = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipe_fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      SaveUntilKilled(data_dir.path(), previous + 1, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    int32_t ready = 0;
    ASSERT_EQ(::read(pipe_fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
    const std::vector<int32_t> reports = ReadReports(pipe_fds[0]);
    ::close(pipe_fds[0]);
    const int32_t confirmed = reports.empty() ? previous : reports.back();

    const fs::path file = data_dir / engine::FilePreferenceStore::kFileName;
    for (const auto& entry : fs::directory_iterator(data_dir.path())) {
      if (engine::IsTempPathOf(entry.path(), file)) ++mid_save_kills;
    }
    ASSERT_TRUE(IsWholeOrAbsent(file));
    ASSERT_TRUE(IsWholeOrAbsent(engine::BackupPathOf(file)));

    const Loaded loaded = LoadAsTheGameDoes(data_dir.path());
    EXPECT_TRUE(loaded.log.empty()) << loaded.log.front();
    // Saved but killed before it could say so: one newer than the last confirmed.
    ASSERT_GE(loaded.data.level, confirmed);
    ASSERT_LE(loaded.data.level, confirmed + 1);
    if (loaded.data.level > 1) {
      ASSERT_EQ(loaded.data.money, loaded.data.level);
    }
    previous = loaded.data.level;
  }
  ::testing::Test::RecordProperty("records_saved", previous - 1);
  ::testing::Test::RecordProperty("kills_during_a_write", mid_save_kills);
}

// Saves of the game that cannot be written: the game goes on with its record in memory,
// the file keeps the last saved progress, and one line says why.
struct Obstacle {
  const char* name;
  void (*place)(const fs::path& temp_file);
  const char* reason;  // in the log line, after the file's path
};

void PrintTo(const Obstacle& o, std::ostream* out) {
  *out << o.name;
}

const Obstacle kObstacles[] = {
    {"DiskFull", [](const fs::path&) { engine::SimulateFullDiskForTesting(true); },
     "No space left on device"},
    {"TemporaryPathTaken", [](const fs::path& temp) { fs::create_directory(temp); },
     "Is a directory"},
};

class FailingSaveTest : public ::testing::TestWithParam<Obstacle> {
 protected:
  void TearDown() override { engine::SimulateFullDiskForTesting(false); }
};

TEST_P(FailingSaveTest, KeepsTheLastSavedProgressAndLogsOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempFolder data_dir("failing_save");
  const fs::path file = data_dir / engine::FilePreferenceStore::kFileName;
  engine::World world;
  engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
  engine::Runtime::Of(world).SetPreferences(
      std::make_unique<engine::FilePreferenceStore>(data_dir.path()));
  User& user = User::Instance();
  user.SetData(GameData{40, 5});
  user.save();
  const std::string saved = ReadFile(file);

  GetParam().place(engine::TempPathOf(file));
  user.SetData(GameData{70, 6});
  engine::ScopedLogCapture log;
  user.save();
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0];
  EXPECT_NE(line.find("could not save " + file.string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  EXPECT_EQ(ReadFile(file), saved);
  EXPECT_EQ(user.Data().level, 6) << "the game goes on with its record";
  EXPECT_EQ(LoadAsTheGameDoes(data_dir.path()).data.level, 5);

  // Once the write can succeed, the next save stores the newer record.
  engine::SimulateFullDiskForTesting(false);
  fs::remove_all(engine::TempPathOf(file));
  log.Clear();
  user.save();
  EXPECT_TRUE(log.Lines().empty());
  const Loaded reloaded = LoadAsTheGameDoes(data_dir.path());
  EXPECT_EQ(reloaded.data.level, 6);
  EXPECT_EQ(reloaded.data.money, 70);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailingSaveTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
