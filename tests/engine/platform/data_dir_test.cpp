/*
 * Checks which folder DefaultDataDir picks for given values of XDG_DATA_HOME and HOME. Every case
 * puts both variables in place with scoped guards, asks for the folder while the guards are alive
 * and compares the path. The guards then restore the process environment, which is shared by the
 * tests in this program.
 */
#include "engine/platform/data_dir.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Sets or removes an environment variable for one test and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv and unsetenv may overwrite the storage that getenv
    // points to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Not owned: the name must outlive the guard, because the destructor uses it again.
  const char* name_;
  std::optional<std::string> old_;
};

struct DataDirCase {
  const char* xdg_data_home;  // nullptr: unset
  const char* home;           // nullptr: unset
  const char* expected;
};

class DefaultDataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DefaultDataDirTest, FollowsTheDesktopConvention) {
  const DataDirCase c = GetParam();
  const ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
  const ScopedEnv home("HOME", c.home);
  EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected));
}

// An empty or relative XDG_DATA_HOME counts as unset, and an empty HOME as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDataDirTest,
    ::testing::Values(DataDirCase{"/data", "/home/u", "/data/morrowseed"},
                      DataDirCase{nullptr, "/home/u", "/home/u/.local/share/morrowseed"},
                      DataDirCase{"", "/home/u", "/home/u/.local/share/morrowseed"},
                      DataDirCase{"relative/dir", "/home/u", "/home/u/.local/share/morrowseed"},
                      DataDirCase{nullptr, nullptr, "morrowseed-data"},
                      DataDirCase{nullptr, "", "morrowseed-data"}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.expected); });

}  // namespace
}  // namespace engine
