// Data folders as an unlucky player or an attacker leaves them: a preference file that cannot
// be read, a value of the wrong kind, links planted at the names the game writes, a lock file
// that cannot be opened or is held by another program. The progress is never lost and
// nothing outside the folder is written.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/services/json_lines_file.h"
#include "game/game_data.h"
#include "game/user.h"
#include "reliability_support.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveKey = "Morrowseed_SAVE_DATA";
constexpr const char* kEarned = R"({"Morrowseed_SAVE_DATA":"{\"money\":5000,\"level\":10}"})";

// The game's own view of one data folder: a world whose User reads the store.
class Game {
 public:
  explicit Game(const fs::path& data_dir) {
    engine::Resources::Of(world_).SetRoot(TestDataDir() / "game");
    engine::Runtime::Of(world_).SetPreferences(
        std::make_unique<engine::FilePreferenceStore>(data_dir));
  }
  User& user() { return User::Instance(); }
  engine::World& world() { return world_; }

 private:
  engine::World world_;
};

// While it lives, this process cannot read `file`: it is made unreadable to others and,
// for root (who reads everything), the process acts as the user "nobody".
class UnreadableToUs {
 public:
  explicit UnreadableToUs(const fs::path& file) {
    ::chmod(file.c_str(), 0600);
    ::chmod(file.parent_path().c_str(), 0777);
    if (::geteuid() == 0) {
      became_nobody_ = ::seteuid(65534) == 0;
    } else {
      ::chmod(file.c_str(), 0);
    }
  }
  ~UnreadableToUs() {
    if (became_nobody_) (void)::seteuid(0);
  }
  UnreadableToUs(const UnreadableToUs&) = delete;
  UnreadableToUs& operator=(const UnreadableToUs&) = delete;
  bool Works(const fs::path& file) const {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

 private:
  bool became_nobody_ = false;
};

// ---- a preference file that cannot be read ----

TEST(UnreadablePreferenceFile, IsSetAsideWholeAndTheFirstSaveReplacesNothing) {
  TempFolder data("unreadable_prefs");
  const fs::path file = data / engine::FilePreferenceStore::kFileName;
  WriteFile(file, kEarned);
  {
    UnreadableToUs denied(file);
    ASSERT_TRUE(denied.Works(file)) << "the file stays readable here";
    engine::ScopedLogCapture log;
    Game game(data.path());
    ASSERT_EQ(LinesWith(log.Lines(), "cannot read " + file.string()).size(), 1u);
    EXPECT_EQ(LinesWith(log.Lines(), "kept it as prefs.json.broken-1").size(), 1u);
    game.user().SetData(GameData{2450, 4});
    game.user().save();
    EXPECT_EQ(game.user().TakeSaveNotice(), "");
  }
  EXPECT_EQ(ReadFile(data / "prefs.json.broken-1"), kEarned) << "the earned record is kept";
  EXPECT_NE(ReadFile(file).find("2450"), std::string::npos);
}

// A read that fails after the open (an I/O error; here the name is a folder, which reads
// with EISDIR) takes the same path.
TEST(UnreadablePreferenceFile, AReadErrorSetsItAsideToo) {
  TempFolder data("prefs_read_error");
  const fs::path file = data / engine::FilePreferenceStore::kFileName;
  fs::create_directories(file);
  WriteFile(file / "inside", kEarned);
  engine::ScopedLogCapture log;
  Game game(data.path());
  ASSERT_EQ(LinesWith(log.Lines(), "cannot read " + file.string()).size(), 1u) << log.Lines()[0];
  game.user().SetData(GameData{2450, 4});
  game.user().save();
  EXPECT_EQ(ReadFile(data / "prefs.json.broken-1" / "inside"), kEarned);
  EXPECT_NE(ReadFile(file).find("2450"), std::string::npos);
}

// When it cannot even be set aside, no save replaces it: the player is told.
TEST(UnreadablePreferenceFile, ThatCannotBeSetAsideRefusesEverySave) {
  TempFolder data("prefs_stuck");
  const fs::path file = data / engine::FilePreferenceStore::kFileName;
  fs::create_directories(file);
  WriteFile(file / "inside", kEarned);
  for (int n = 1; n <= 1000; ++n) WriteFile(data / ("prefs.json.broken-" + std::to_string(n)), "");
  engine::ScopedLogCapture log;
  Game game(data.path());
  EXPECT_EQ(LinesWith(log.Lines(), "saves are refused while it cannot be read").size(), 1u);
  game.user().SetData(GameData{2450, 4});
  game.user().save();
  EXPECT_EQ(game.user().TakeSaveNotice(), User::kSaveRefusedNotice);
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(ReadFile(file / "inside"), kEarned);
}

// ---- a value of another kind ----

TEST(PreferenceValueOfAnotherKind, LeavesOutOnlyThatValue) {
  struct Case {
    const char* name;
    const char* text;
    const char* place;
  };
  const Case cases[] = {
      {"NumberAfterTheRecord",
       R"({"Morrowseed_SAVE_DATA":"{\"money\":5000,\"level\":10}","volume":0.5})", "/volume"},
      {"ObjectBeforeTheRecord",
       R"({"music":{"on":true},"Morrowseed_SAVE_DATA":"{\"money\":5000,\"level\":10}"})", "/music"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data("prefs_partial");
    const fs::path file = data / engine::FilePreferenceStore::kFileName;
    WriteFile(file, c.text);
    engine::ScopedLogCapture log;
    {
      Game game(data.path());
      EXPECT_EQ(game.user().Data().money, 5000);
      EXPECT_EQ(game.user().Data().level, 10);
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_NE(log.Lines()[0].find(file.string() + ": " + c.place + ": expected a string"),
                std::string::npos)
          << log.Lines()[0];
      EXPECT_EQ(ReadFile(data / "prefs.json.broken-1"), c.text) << "the file is kept whole";
      game.user().AddMoney(100);
      game.user().save();
    }
    EXPECT_EQ(log.Lines().size(), 1u) << "said once, not again at the save";
    const engine::FilePreferenceStore reopened(data.path());
    EXPECT_EQ(reopened.Get(kSaveKey), GameDataToJson({5100, 10}));
    EXPECT_FALSE(fs::exists(data / "prefs.json.broken-2"));
  }
}

// ---- links planted in the data folder ----

struct PlantedLink {
  const char* name;
  // The name in the data folder where the link is planted.
  fs::path (*at)(const fs::path& data);
  // Writes through the game's code at that name.
  void (*write)(const fs::path& data);
};

void PrintTo(const PlantedLink& p, std::ostream* out) {
  *out << p.name;
}

void SaveAsTheGame(const fs::path& data) {
  engine::FilePreferenceStore store(data);
  store.SetString(kSaveKey, GameDataToJson({17800, 3}));
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(engine::FilePreferenceStore(data).Get(kSaveKey), GameDataToJson({17800, 3}));
}

const PlantedLink kPlantedLinks[] = {
    {"AtTheTemporaryFile",
     [](const fs::path& data) { return engine::TempPathOf(data / "prefs.json"); }, SaveAsTheGame},
    {"AtTheLockFile", [](const fs::path& data) { return data / "prefs.lock"; }, SaveAsTheGame},
    {"AtTheServiceRecords", [](const fs::path& data) { return data / "analytics.jsonl"; },
     [](const fs::path& data) {
       engine::JsonLinesFile records("analytics.jsonl");
       records.SetFolder(data);
       records.Append({{"event", "level_start"}});
       records.Append({{"event", "level_win"}});
     }},
};

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinkTest, NothingOutsideTheFolderIsWritten) {
  TempFolder data("planted_link");
  TempFolder outside("outside");
  const fs::path target = outside / "owned_by_someone_else";
  WriteFile(target, "not the game's\n");
  fs::create_symlink(target, GetParam().at(data.path()));
  engine::ScopedLogCapture log;
  GetParam().write(data.path());
  EXPECT_EQ(ReadFile(target), "not the game's\n");
  EXPECT_EQ(fs::directory_iterator(outside.path())->path(), target) << "nothing made beside it";
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest, ::testing::ValuesIn(kPlantedLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- locks ----

TEST(LockFileThatCannotBeOpened, SavesLockTheFolderAndSaySoOnce) {
  TempFolder data("lock_unopenable");
  fs::create_symlink("/nonexistent/prefs.lock", data / "prefs.lock");
  engine::ScopedLogCapture log;
  engine::FilePreferenceStore store(data.path());
  for (int save = 0; save < 3; ++save) {
    store.SetString("n", std::to_string(save));
    EXPECT_TRUE(store.Flush());
  }
  const auto said = LinesWith(log.Lines(), "prefs.lock");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("saves are guarded by locking the folder instead"), std::string::npos)
      << said[0];
}

// Another program holds prefs.lock (it is told when to let go): the game starts, refuses
// the save with its notice and goes on; once the lock is free the save is tried again and
// lands. A store that waited for the lock would never return here while it is held.
TEST(LockHeldByAnotherProgram, NeitherTheStartNorASaveWaitsForIt) {
  TempFolder data("lock_held");
  WriteFile(data / engine::FilePreferenceStore::kFileName, kEarned);
  int let_go[2] = {-1, -1};
  int holding[2] = {-1, -1};
  ASSERT_EQ(::pipe(let_go), 0);
  ASSERT_EQ(::pipe(holding), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open((data / "prefs.lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
    if (::write(holding[1], "h", 1) != 1) ::_exit(3);
    char go = 0;
    (void)::read(let_go[0], &go, 1);
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(holding[0], &held, 1), 1);

  engine::ScopedLogCapture log;
  Game game(data.path());
  EXPECT_EQ(game.user().Data().level, 10) << "the start reads without the lock";
  game.user().SetData(GameData{5090, 11});
  game.user().save();
  EXPECT_EQ(game.user().TakeSaveNotice(), User::kSaveRefusedNotice);
  EXPECT_TRUE(game.user().SaveRetryDue());
  EXPECT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << "the holder still holds the lock";
  EXPECT_EQ(engine::FilePreferenceStore(data.path()).Get(kSaveKey), GameDataToJson({5000, 10}));

  ASSERT_EQ(::write(let_go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int frame = 0; frame < 60 && game.user().SaveRetryDue(); ++frame) {
    game.world().Tick(1.0f / 60.0f);
  }
  EXPECT_FALSE(game.user().SaveRetryDue());
  EXPECT_EQ(engine::FilePreferenceStore(data.path()).Get(kSaveKey), GameDataToJson({5090, 11}));
  for (int fd : {let_go[0], let_go[1], holding[0], holding[1]}) ::close(fd);
}

}  // namespace
}  // namespace reliability
