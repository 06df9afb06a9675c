// The contract every preference store keeps, checked on each implementation.
#include "engine/platform/preference_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/platform/memory_preference_store.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

// Left undefined on purpose of the lookup: a store type listed in StoreTypes without its own
// specialization fails to compile.
template <typename Store>
struct StoreMaker;

template <>
struct StoreMaker<MemoryPreferenceStore> {
  std::unique_ptr<PreferenceStore> Make() { return std::make_unique<MemoryPreferenceStore>(); }
};

template <>
struct StoreMaker<FilePreferenceStore> {
  std::unique_ptr<PreferenceStore> Make() {
    return std::make_unique<FilePreferenceStore>(dir.path());
  }
  // The folder lives as long as the maker, so it has to outlast the store that Make() pointed at
  // it.
  testing_support::TempDir dir;
};

template <typename Store>
class PreferenceStoreContractTest : public ::testing::Test {
 protected:
  // Must stay declared before store_, whose initializer calls maker_.Make(). Destruction runs in
  // reverse, so the store goes first and its folder, if it has one, is removed afterwards.
  StoreMaker<Store> maker_;
  std::unique_ptr<PreferenceStore> store_ = maker_.Make();
};

using StoreTypes = ::testing::Types<MemoryPreferenceStore, FilePreferenceStore>;
TYPED_TEST_SUITE(PreferenceStoreContractTest, StoreTypes);

TYPED_TEST(PreferenceStoreContractTest, SetGetOverwriteAndDelete) {
  PreferenceStore& store = *this->store_;
  EXPECT_FALSE(store.HasKey("Game_SAVE_DATA"));
  EXPECT_EQ(store.Get("Game_SAVE_DATA"), std::nullopt);
  EXPECT_EQ(store.GetString("Game_SAVE_DATA", "fallback"), "fallback");

  store.SetString("Game_SAVE_DATA", R"({"level":2})");
  store.SetString("empty", "");
  EXPECT_EQ(store.GetString("Game_SAVE_DATA", "fallback"), R"({"level":2})");
  EXPECT_TRUE(store.HasKey("empty")) << "an empty value is a value";
  EXPECT_EQ(store.GetString("empty", "fallback"), "");

  store.SetString("Game_SAVE_DATA", R"({"level":3})");
  EXPECT_EQ(store.Get("Game_SAVE_DATA"), R"({"level":3})");

  store.DeleteKey("Game_SAVE_DATA");
  // Deleting a key that was never set has to be harmless.
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasKey("Game_SAVE_DATA"));
  EXPECT_TRUE(store.Flush());
}

TEST(MemoryPreferenceStoreTest, SavedShowsOnlyWhatWasFlushed) {
  MemoryPreferenceStore store;
  store.SetString("a", "1");
  EXPECT_TRUE(store.Saved().empty());
  EXPECT_TRUE(store.Flush());
  store.SetString("a", "2");
  // Flush took a snapshot: the later write of "2" shows in Current() while Saved() stays at "1"
  // until another Flush.
  EXPECT_EQ(store.Saved().at("a"), "1");
  EXPECT_EQ(store.Current().at("a"), "2");
  EXPECT_EQ(store.FlushCount(), 1);
}

TEST(MemoryPreferenceStoreTest, FailingFlushKeepsTheSavedStateAndLogsOneLine) {
  MemoryPreferenceStore store;
  store.SetString("a", "1");
  ASSERT_TRUE(store.Flush());
  // The value carries the word "secret" so that the last check can tell whether the log line leaks
  // stored values.
  store.SetString("a", "secret-2");
  store.SetFlushFails(true);
  ScopedLogCapture log;
  EXPECT_FALSE(store.Flush());
  // After the failed flush the two states differ: "1" is still the saved value, and the unsaved
  // "secret-2" stays readable.
  EXPECT_EQ(store.Saved().at("a"), "1");
  EXPECT_EQ(store.Get("a"), "secret-2");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].find("secret"), std::string::npos);
}

}  // namespace
}  // namespace engine
