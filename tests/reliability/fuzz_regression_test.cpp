// Every input the fuzzers keep (fuzz/regressions/<target>/: inputs that once broke a loader;
// fuzz/corpus/<target>/: the seeds) goes through the same entry the fuzzer calls, so a fault
// found once stays fixed in the ordinary test run, sanitizers included.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "reliability_support.h"

namespace fuzz {
void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}
}  // namespace fuzz

namespace reliability {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplayTest : public ::testing::TestWithParam<fuzz::Target> {
 protected:
  void Replay(const fs::path& folder) {
    const fuzz::EntryContext context{TestDataDir() / "game", scratch_.path()};
    for (const fs::path& file : FilesIn(folder)) {
      SCOPED_TRACE(file.filename().string());
      const std::string input = ReadFile(file);
      try {
        EXPECT_EQ(GetParam().entry(input, context), "") << file;
      } catch (const std::exception& e) {
        ADD_FAILURE() << file << ": an exception escaped the loader: " << e.what();
      }
    }
  }
  fs::path FolderOf(std::string_view kind) const {
    return RepositoryDir() / "fuzz" / kind / GetParam().name;
  }

  TempFolder scratch_{"fuzz_replay"};
};

TEST_P(FuzzReplayTest, EveryKeptRegressionInputHoldsItsPromises) {
  const fs::path folder = FolderOf("regressions");
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  Replay(folder);
}

TEST_P(FuzzReplayTest, EverySeedHoldsItsPromises) {
  const fs::path folder = FolderOf("corpus");
  ASSERT_FALSE(FilesIn(folder).empty()) << "no seeds in " << folder;
  Replay(folder);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(fuzz::Targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
