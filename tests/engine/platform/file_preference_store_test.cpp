/*
 * Tests a string store that keeps its values in prefs.json inside a data folder, using real files
 * in a temporary folder. Typically a test writes through one store and opens another on the same
 * folder to see what reached the disk. Loading goes from the main file to prefs.json.bak to an
 * empty store, moving broken files aside; saving goes through a temporary file that replaces the
 * main one. Failures, crashes after a given write step and two stores on one folder are provoked
 * on purpose, and captured log lines are checked.
 */
#include "engine/platform/file_preference_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"
#include "engine/platform/log.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/support/case_name.h"

#include <array>

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Stored by every Save, so that the tests can check the log lines for stored values that should
// not be quoted there.
constexpr const char* kSecret = "s3cr3t-token";

class FilePreferenceStoreTest : public ::testing::Test {
 protected:
  fs::path Prefs() const { return dir_ / "prefs.json"; }
  fs::path Backup() const { return dir_ / "prefs.json.bak"; }
  fs::path Temp() const { return TempPathOf(Prefs()); }
  // The simulated full disk is a global switch that would outlast the test; TearDown also runs
  // after a failed ASSERT and turns it off.
  void TearDown() override { SimulateFullDiskForTesting(false); }

  // Names of the files in the data folder, but for the lock files that every store makes.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      // The tests compare the whole folder listing, so lock files would otherwise have to appear
      // in each expected set.
      if (name == FilePreferenceStore::kWriteLockName ||
          name == FilePreferenceStore::kRunningLockName) {
        continue;
      }
      names.insert(name);
    }
    return names;
  }

  // Saves `level` the way the game does, through a store of its own.
  void Save(const std::string& level) {
    // The store is gone when Save returns, so each call is a complete open, change and save. On a
    // failed flush the ASSERT leaves Save but not the calling test.
    FilePreferenceStore store(dir_.path());
    store.SetString("level", level);
    store.SetString("token", kSecret);
    ASSERT_TRUE(store.Flush());
  }

  static void ExpectNoSecret(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  }

  TempDir dir_;
};

TEST_F(FilePreferenceStoreTest, ValuesSurviveAReopen) {
  {
    FilePreferenceStore store(dir_.path());
    store.SetString("Game_SAVE_DATA", R"({"Level":3,"Money":120})");
    store.SetString("名前", "é ✓ \"quoted\" \\ back");
    store.SetString("a/b~c", "");
    store.SetString("deleted", "x");
    store.DeleteKey("deleted");
    ASSERT_TRUE(store.Flush());
  }
  const FilePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.Get("Game_SAVE_DATA"), R"({"Level":3,"Money":120})");
  EXPECT_EQ(reopened.Get("名前"), "é ✓ \"quoted\" \\ back");
  EXPECT_EQ(reopened.Get("a/b~c"), "");
  EXPECT_FALSE(reopened.HasKey("deleted"));

  const auto on_disk = nlohmann::json::parse(ReadText(Prefs()));
  EXPECT_TRUE(on_disk.is_object());
  // Four keys were set and one deleted, and nothing else may be in the file.
  EXPECT_EQ(on_disk.size(), 3u);
}

TEST_F(FilePreferenceStoreTest, FlushReplacesTheFileAndKeepsThePreviousAsBackup) {
  ScopedLogCapture log;
  Save("1");
  // The first save has no earlier file to keep, so there is no backup yet.
  EXPECT_EQ(Files(), (std::set<std::string>{"prefs.json"}));
  const std::string first = ReadText(Prefs());
  Save("2");
  EXPECT_EQ(Files(), (std::set<std::string>{"prefs.json", "prefs.json.bak"}));
  EXPECT_EQ(ReadText(Backup()), first);
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "2");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilePreferenceStoreTest, FlushWithoutChangesWritesNothing) {
  FilePreferenceStore store(dir_.path());
  int steps = 0;
  // The observer is called after each write step and its result says whether to go on; ++steps > 0
  // holds each time, so it counts without stopping the write.
  store.SetWriteObserver([&steps](AtomicWriteStep) { return ++steps > 0; });
  store.SetString("k", "v");
  ASSERT_TRUE(store.Flush());
  const int steps_of_one_write = steps;
  store.SetString("k", "v");  // the same value again
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(steps, steps_of_one_write);
}

TEST_F(FilePreferenceStoreTest, CreatesAMissingDataFolder) {
  const fs::path nested = dir_ / "a" / "b";
  FilePreferenceStore store(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  store.SetString("k", "v");
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.json"));
}

TEST_F(FilePreferenceStoreTest, MissingFilesAreAnEmptyStoreWithoutALogLine) {
  ScopedLogCapture log;
  const FilePreferenceStore store(dir_.path());
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilePreferenceStoreTest, MissingFileFallsBackToTheBackup) {
  Save("1");
  Save("2");
  // The backup holds the save before last, so losing the main file brings back level 1, not 2.
  fs::remove(Prefs());
  ScopedLogCapture log;
  FilePreferenceStore store(dir_.path());
  EXPECT_EQ(store.Get("level"), "1");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("prefs.json is missing; loaded the backup prefs.json.bak"),
            std::string::npos)
      << log.Lines()[0];
  EXPECT_TRUE(store.Flush()) << "the recovered values are written back";
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "1");
}

struct Corruption {
  const char* name;
  const char* text;
  const char* place;  // expected in the log line after the file's path
};

// Without it gtest would show the parameter as raw bytes.
void PrintTo(const Corruption& c, std::ostream* out) {
  *out << c.name;
}

const Corruption kCorruptions[] = {
    {"BadLiteral", "{\"level\": tru}", ": line 1, column 14: invalid literal"},
    {"Truncated", "{\"level\": \"7\",\n \"token\": \"s3cr", ": line 2, column 16: invalid string"},
    {"Empty", "", ": line 1, column 1: unexpected end of input"},
    {"NotAnObject", "[\"s3cr3t-token\"]", ": /: expected an object of strings, found array"},
    {"BadUtf8", "{\"level\": \"\xff\"}", ": line 1, column 12: invalid string"},
};

// The base fixture is already a testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FilePreferenceStoreCorruptionTest : public FilePreferenceStoreTest,
                                          public ::testing::WithParamInterface<Corruption> {};

TEST_P(FilePreferenceStoreCorruptionTest, BrokenFileIsKeptAsideAndTheBackupLoaded) {
  Save("1");
  Save("2");  // the backup now holds level 1
  WriteText(Prefs(), GetParam().text);
  // Takes the first number, so the new broken file must go to 2 instead of overwriting this one.
  WriteText(dir_ / "prefs.json.broken-1", "an earlier broken file");

  ScopedLogCapture log;
  FilePreferenceStore store(dir_.path());
  EXPECT_EQ(store.Get("level"), "1");
  EXPECT_EQ(ReadText(dir_ / "prefs.json.broken-1"), "an earlier broken file");
  EXPECT_EQ(ReadText(dir_ / "prefs.json.broken-2"), GetParam().text);
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0];
  EXPECT_NE(line.find(Prefs().string() + GetParam().place), std::string::npos) << line;
  EXPECT_NE(line.find("kept it as prefs.json.broken-2; loaded the backup prefs.json.bak"),
            std::string::npos)
      << line;
  ExpectNoSecret(log.Lines());

  // The next save restores a good main file and leaves the good backup alone.
  const std::string backup = ReadText(Backup());
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "1");
  // Opening moved the broken file away, so the save found no main file to turn into a backup;
  // otherwise the broken text would have replaced the good backup.
  EXPECT_EQ(ReadText(Backup()), backup);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePreferenceStoreCorruptionTest,
                         ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilePreferenceStoreTest, BothFilesBrokenGivesAnEmptyStoreAndKeepsBothAside) {
  // The value's closing quote is column 24 and the object is never closed, so the error is at the
  // end, column 25. In the backup the value lacks its quotes and fails at its first character,
  // column 11.
  WriteText(Prefs(), "{\"token\": \"s3cr3t-token\"");
  WriteText(Backup(), "{\"token\": s3cr3t-token}");
  ScopedLogCapture log;
  FilePreferenceStore store(dir_.path());
  EXPECT_FALSE(store.HasKey("token"));
  EXPECT_EQ(Files(), (std::set<std::string>{"prefs.json.broken-1", "prefs.json.bak.broken-1"}));
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0];
  EXPECT_NE(line.find(Prefs().string() + ": line 1, column 25"), std::string::npos) << line;
  EXPECT_NE(line.find(Backup().string() + ": line 1, column 11"), std::string::npos) << line;
  EXPECT_NE(line.find("starting empty"), std::string::npos) << line;
  ExpectNoSecret(log.Lines());

  store.SetString("level", "1");
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "1");
}

TEST_F(FilePreferenceStoreTest, ValuesThatAreNotUtf8AreSavedWithReplacementCharacters) {
  {
    FilePreferenceStore store(dir_.path());
    // The literal is split because b is a hex digit: \xffb would be read as one escape.
    store.SetString("k",
                    "a\xff"
                    "b");
    ASSERT_TRUE(store.Flush());
  }
  // EF BF BD is U+FFFD in UTF-8; it stands in for the one bad byte, and the letters around it
  // survive.
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("k"),
            "a\xEF\xBF\xBD"
            "b");
}

// Obstacles that make a save fail the way a full disk or a damaged folder would.
struct Obstacle {
  const char* name;
  void (*place)(const fs::path& dir);
  const char* reason;
};

void PrintTo(const Obstacle& o, std::ostream* out) {
  *out << o.name;
}

// Both stop the save at the temporary file, before prefs.json or the backup is touched, but at
// different points: writing to it or creating it. The reason is the start of the log text and is
// followed by the temporary path.
const Obstacle kObstacles[] = {
    {"DiskFull", [](const fs::path&) { SimulateFullDiskForTesting(true); },
     "writing " /* the temporary file */},
    {"TempPathIsAFolder",
     [](const fs::path& dir) { fs::create_directory(TempPathOf(dir / "prefs.json")); },
     "creating "},
};

class FilePreferenceStoreFailureTest : public FilePreferenceStoreTest,
                                       public ::testing::WithParamInterface<Obstacle> {};

TEST_P(FilePreferenceStoreFailureTest, FailedSaveKeepsTheLastSavedFilesAndLogsOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Save("1");
  Save("2");
  const std::string saved = ReadText(Prefs());
  const std::string backup = ReadText(Backup());

  FilePreferenceStore store(dir_.path());
  store.SetString("level", "3");
  // Placed after the two good saves, which have to succeed, and just before the flush that must
  // fail.
  GetParam().place(dir_.path());
  ScopedLogCapture log;
  EXPECT_FALSE(store.Flush());

  EXPECT_EQ(ReadText(Prefs()), saved);
  EXPECT_EQ(ReadText(Backup()), backup);
  EXPECT_EQ(store.Get("level"), "3") << "in-memory values remain";
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0];
  EXPECT_NE(line.find("could not save " + Prefs().string() + ": " + GetParam().reason +
                      Temp().string() + ": "),
            std::string::npos)
      << line;
  ExpectNoSecret(log.Lines());

  // Once the obstacle is gone, the pending change is saved.
  SimulateFullDiskForTesting(false);
  fs::remove_all(Temp());
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "3");
  EXPECT_FALSE(fs::exists(Temp()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePreferenceStoreFailureTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilePreferenceStoreTest, DiskFullMessageSaysSo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  FilePreferenceStore store(dir_.path());
  store.SetString("k", "v");
  SimulateFullDiskForTesting(true);
  ScopedLogCapture log;
  EXPECT_FALSE(store.Flush());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("No space left on device"), std::string::npos) << log.Lines()[0];
  EXPECT_FALSE(fs::exists(Prefs()));
}

TEST_F(FilePreferenceStoreTest, DataFolderThatIsAFileFailsWithClearLines) {
  const fs::path not_a_folder = dir_ / "data";
  WriteText(not_a_folder, "a file");
  ScopedLogCapture log;
  FilePreferenceStore store(not_a_folder);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("cannot create the folder " + not_a_folder.string()),
            std::string::npos)
      << log.Lines()[0];
  store.SetString("k", "v");
  EXPECT_FALSE(store.Flush());
  // The constructor logs and carries on; the flush then fails and adds its own line.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[1].find("could not save " + (not_a_folder / "prefs.json").string()),
            std::string::npos)
      << log.Lines()[1];
  EXPECT_EQ(ReadText(not_a_folder), "a file");
}

// A crash (simulated by abandoning the write after each step, leaving the files exactly as
// they are at that moment) must leave a store that loads the old or the new values whole.
struct CrashCase {
  AtomicWriteStep step;
  const char* expected_level;
};

void PrintTo(const CrashCase& c, std::ostream* out) {
  *out << "crash after step " << static_cast<int>(c.step);
}

class FilePreferenceStoreCrashTest : public FilePreferenceStoreTest,
                                     public ::testing::WithParamInterface<CrashCase> {};

TEST_P(FilePreferenceStoreCrashTest, ReopenAfterACrashFindsACompleteVersion) {
  Save("1");
  Save("2");
  {
    FilePreferenceStore store(dir_.path());
    store.SetString("level", "3");
    // Returning false stops the write right after the chosen step. With BackupKept, for example,
    // TempWritten passes, the backup is made and the rename never happens, so the main file still
    // holds 2.
    store.SetWriteObserver([stop = GetParam().step](AtomicWriteStep step) { return step != stop; });
    EXPECT_FALSE(store.Flush());
  }
  ScopedLogCapture log;
  FilePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.Get("level"), GetParam().expected_level);
  EXPECT_EQ(reopened.Get("token"), kSecret);
  // A fallback to the backup would log a line, so this shows that prefs.json itself was there and
  // readable after each step, even between keeping the backup and the rename.
  EXPECT_TRUE(log.Lines().empty());

  reopened.SetString("level", "4");
  EXPECT_TRUE(reopened.Flush());
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("level"), "4");
  // A crash after TempWritten leaves the temporary file behind; the next save has to cope with it
  // and clear it away.
  EXPECT_FALSE(fs::exists(Temp()));
}

// The rename is the turning point: the old level is loaded before it, the new one from it on.
INSTANTIATE_TEST_SUITE_P(Steps, FilePreferenceStoreCrashTest,
                         ::testing::Values(CrashCase{AtomicWriteStep::TempWritten, "2"},
                                           CrashCase{AtomicWriteStep::BackupKept, "2"},
                                           CrashCase{AtomicWriteStep::Renamed, "3"},
                                           CrashCase{AtomicWriteStep::DirectorySynced, "3"}),
                         [](const auto& info) {
                           // Indexed by the number of the enum value, so the names must stay in
                           // the order of AtomicWriteStep.
                           return test_support::CaseName(
                               std::array{"TempWritten", "BackupKept", "Renamed",
                                          "DirectorySynced"}[static_cast<int>(info.param.step)]);
                         });

// Two copies of the program on one folder (two stores here: flock binds open files, so
// it tells them apart within one process too).
TEST_F(FilePreferenceStoreTest, CopiesOnOneFolderKeepEachOthersSavesAndKnowOfEachOther) {
  ScopedLogCapture log;
  FilePreferenceStore first(dir_.path());
  EXPECT_FALSE(first.SharedWithAnotherCopy());
  {
    FilePreferenceStore second(dir_.path());
    // The answer changes though nothing was called on first in between, so it can't be fixed when
    // a store is opened.
    EXPECT_TRUE(first.SharedWithAnotherCopy());
    EXPECT_TRUE(second.SharedWithAnotherCopy());
    first.SetString("first", "1");
    second.SetString("second", "2");
    second.SetString("both", "from second");
    ASSERT_TRUE(second.Flush());
    first.SetString("both", "from first");
    ASSERT_TRUE(first.Flush());  // takes in "second" instead of writing its stale view
    EXPECT_EQ(first.Get("second"), "2");
    // The deletion has to reach the disk without dropping the values of "first" and "both" that
    // the other store has just saved.
    second.DeleteKey("second");
    ASSERT_TRUE(second.Flush());
  }
  EXPECT_FALSE(first.SharedWithAnotherCopy()) << "the other copy has ended";
  const FilePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.Get("first"), "1");
  EXPECT_FALSE(reopened.HasKey("second"));
  EXPECT_EQ(reopened.Get("both"), "from first") << "the last write of a key wins";
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilePreferenceStoreTest, UpdateMergesWithTheValueOnDiskNotWithItsOwnUnsavedOne) {
  FilePreferenceStore mine(dir_.path());
  FilePreferenceStore other(dir_.path());
  std::vector<std::optional<std::string>> seen;
  const auto append = [&seen](const std::optional<std::string>& stored) {
    seen.push_back(stored);
    return stored.value_or("") + "+mine";
  };
  EXPECT_EQ(mine.Update("k", append).value, "+mine");
  other.SetString("k", "other");
  ASSERT_TRUE(other.Flush());
  const PreferenceStore::UpdateResult result = mine.Update("k", append);
  EXPECT_TRUE(result.saved);
  // The last value mine held was +mine; the disk now has other, and append is given that one, so
  // the change is added to the other copy's save.
  EXPECT_EQ(result.value, "other+mine");
  EXPECT_EQ(mine.Get("k"), "other+mine");

  // A refused write keeps the merged value pending; the next update is given the value on
  // disk again, never the unsaved one (which would count this copy's change twice).
  mine.SetWriteObserver([](AtomicWriteStep) { return false; });
  EXPECT_FALSE(mine.Update("k", append).saved);
  mine.SetWriteObserver({});
  EXPECT_TRUE(mine.Update("k", append).saved);
  // The four calls see nothing, other, other+mine and other+mine. The refused third made
  // other+mine+mine; had the fourth started from that, the saved value would end in three +mine.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::nullopt);
  EXPECT_EQ(seen[2], "other+mine");
  EXPECT_EQ(seen[3], "other+mine");
  EXPECT_EQ(FilePreferenceStore(dir_.path()).Get("k"), "other+mine+mine");
}

}  // namespace
}  // namespace engine
