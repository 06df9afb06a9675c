/*
 * Checks how the player's record is loaded, changed, saved and merged under a key made from the
 * game's name. The first User::Instance call in a world loads the record, so a test that needs
 * stored text writes it before that call. Changes then stay in memory until save, which adds them
 * to what the store holds at that moment and flushes. Later tests let another copy of the game
 * write between load and save, and the last one checks the merge rule on plain numbers.
 */
#include "game/user.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/saturating.h"
#include "game_fixture.h"

namespace {

using game_test::GameFixture;

// Starts with the game's name from the test settings, so the two have to change together.
constexpr const char* kKey = "Morrowseed_SAVE_DATA";

class UserTest : public GameFixture {};

TEST_F(UserTest, FirstStartHasTheInitialRecordAndStoresNothing) {
  User& user = User::Instance();
  EXPECT_EQ(user.Data().money, 0);
  EXPECT_EQ(user.Data().level, 1);
  // Loading must not write the initial values back.
  EXPECT_TRUE(Store().Current().empty());
}

TEST_F(UserTest, SaveStoresTheRecordInFieldOrderAndFlushesAtOnce) {
  User& user = User::Instance();
  user.AddMoney(30);
  user.AdvanceLevel();
  user.save();
  EXPECT_EQ(Store().Saved().at(kKey), R"({"money":30,"level":2})");
  EXPECT_EQ(Store().FlushCount(), 1);
}

TEST_F(UserTest, ChangesWithoutSaveAreLostAtTheNextLoad) {
  Store().SetString(kKey, R"({"money":5,"level":4})");
  User& user = User::Instance();
  EXPECT_EQ(user.Data().level, 4);
  // SetData changes memory only, so load drops level 9 and returns to the stored 4.
  user.SetData(GameData{5, 9});
  user.load();
  EXPECT_EQ(user.Data().level, 4);
  EXPECT_EQ(user.Data().money, 5);
}

TEST_F(UserTest, TheKeyFollowsTheGameName) {
  User::Instance().SetData(GameData{0, 3});
  User::Instance().save();
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game/other_project");
  // The settings have been read from the first folder already, so the cache is emptied before load
  // needs the name again.
  engine::Resources::Of(world).ClearCache();
  User::Instance().load();
  EXPECT_EQ(User::Instance().Data().level, 1);  // "Other_SAVE_DATA" holds nothing yet
  User::Instance().SetData(GameData{0, 7});
  User::Instance().save();
  EXPECT_EQ(Store().Saved().at("Morrowseed_SAVE_DATA"), R"({"money":0,"level":3})");
  EXPECT_EQ(Store().Saved().at("Other_SAVE_DATA"), R"({"money":0,"level":7})");
}

TEST_F(UserTest, ARecordThatCannotBeReadIsKeptAndMissingFieldsStartFresh) {
  struct Case {
    const char* stored;
    int32_t money;
    int32_t level;
    bool kept;  // under the backup key
  };
  // A bad field falls back alone: "lots" gives money 0 while level 3 is used. The text is kept
  // when some value in it could not be used; missing fields and blank text lose nothing and are
  // not kept. 3000000000 is refused because the largest int32_t is 2147483647.
  const Case cases[] = {
      {R"({"money":12,"level":5})", 12, 5, false},
      {R"({"level":7})", 0, 7, false},
      {R"({"money":40})", 40, 1, false},
      {R"({})", 0, 1, false},
      {"", 0, 1, false},
      {"  \n", 0, 1, false},
      {R"({"money":12,"lev)", 0, 1, true},
      {"not json", 0, 1, true},
      {"[1,2]", 0, 1, true},
      {R"({"money":"lots","level":3})", 0, 3, true},
      {R"({"money":3000000000,"level":2})", 0, 2, true},
      {R"({"money":1.5,"level":2})", 0, 2, true},
      // Level 0 is a number the level cycle reduces (to its last entry); only a negative
      // level is not one the game ever saves.
      {R"({"money":8,"level":0})", 8, 0, false},
      {R"({"money":8,"level":-1})", 8, 1, true},
      {R"({"money":-8,"level":4})", 0, 4, true},
  };
  for (const Case& c : cases) {
    // A new world for each case makes Instance load again and starts with a store that has no
    // backup from the case before.
    engine::World fresh;
    engine::Resources::Of(fresh).SetRoot(MS_TEST_DATA_DIR "/game");
    auto& store = static_cast<engine::MemoryPreferenceStore&>(engine::Preferences());
    store.SetString(kKey, c.stored);
    engine::ScopedLogCapture log;
    User& user = User::Instance();
    EXPECT_EQ(user.Data().money, c.money) << c.stored;
    EXPECT_EQ(user.Data().level, c.level) << c.stored;
    const auto backup = store.Get(std::string(kKey) + "_UNREADABLE");
    EXPECT_EQ(backup.has_value(), c.kept) << c.stored;
    if (c.kept) {
      EXPECT_EQ(*backup, c.stored);
      ASSERT_EQ(log.Lines().size(), 1u) << c.stored;
      EXPECT_NE(log.Lines()[0].find("kept under \"Morrowseed_SAVE_DATA_UNREADABLE\""),
                std::string::npos)
          << log.Lines()[0];
    }
    // The unreadable text stays in place until a save replaces it, with its copy kept.
    EXPECT_EQ(*store.Get(kKey), c.stored);
    // Nothing was changed, but the save flushes, so the backup must now be in the saved values and
    // not just in the current ones.
    user.save();
    if (c.kept) {
      EXPECT_EQ(store.Saved().at(std::string(kKey) + "_UNREADABLE"), c.stored);
    }
  }
}

TEST_F(UserTest, AnEarlierDifferentBackupIsNeverOverwritten) {
  // The usual backup key is taken by a different text, so the new one goes to the same key with
  // "_2" added.
  Store().SetString(kKey, "first broken");
  Store().SetString(std::string(kKey) + "_UNREADABLE", "older broken");
  User::Instance();
  EXPECT_EQ(*Store().Get(std::string(kKey) + "_UNREADABLE"), "older broken");
  EXPECT_EQ(*Store().Get(std::string(kKey) + "_UNREADABLE_2"), "first broken");
}

// Another copy of the game saves between this copy's load and its save.
TEST_F(UserTest, SaveKeepsTheFurthestLevelAndEveryCoinOfBothCopies) {
  struct Case {
    const char* what;
    const char* other_saved;  // what the other copy stored meanwhile; nullptr: nothing
    GameData mine;            // this copy's record at its save (it loaded money 10, level 3)
    GameData expected;
  };
  // The gain since loading is added to what is stored: 25 - 10 = 15 onto 40 gives 55, and the
  // higher of levels 4 and 9 is kept. Where the stored record is gone or unreadable there is
  // nothing to add to, so this copy's record is written whole: 25, not 15.
  const Case cases[] = {
      {"nobody else saved", nullptr, {25, 4}, {25, 4}},
      {"the other copy went further", R"({"money":40,"level":9})", {25, 4}, {55, 9}},
      {"this copy went further", R"({"money":12,"level":4})", {30, 7}, {32, 7}},
      {"the other copy only skipped", R"({"money":10,"level":5})", {10, 4}, {10, 5}},
      {"the other copy removed the record", "", {25, 4}, {25, 4}},
      {"the other copy wrote garbage", "not json", {25, 4}, {25, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World fresh;
    engine::Resources::Of(fresh).SetRoot(MS_TEST_DATA_DIR "/game");
    auto& store = static_cast<engine::MemoryPreferenceStore&>(engine::Preferences());
    // The starting record goes in twice, as saved by the other copy and as this copy's current
    // value, so both begin from money 10 and level 3.
    store.SaveAsAnotherCopy(kKey, R"({"money":10,"level":3})");
    store.SetString(kKey, R"({"money":10,"level":3})");
    engine::ScopedLogCapture quiet;
    User& user = User::Instance();
    if (c.other_saved != nullptr) store.SaveAsAnotherCopy(kKey, std::string(c.other_saved));
    // An empty text in the table means removal, so a second write without a value follows.
    if (c.other_saved != nullptr && *c.other_saved == '\0') store.SaveAsAnotherCopy(kKey, {});
    user.SetData(c.mine);
    user.save();
    EXPECT_EQ(user.Data().level, c.expected.level);
    EXPECT_EQ(user.Data().money, c.expected.money);
    EXPECT_EQ(store.Saved().at(kKey), GameDataToJson(c.expected));

    // Saving again with nothing new changes nothing: no gain is counted twice.
    user.save();
    EXPECT_EQ(store.Saved().at(kKey), GameDataToJson(c.expected));
  }
}

TEST_F(UserTest, GainsOfARefusedSaveArriveWithTheNextOneAndTheRefusalIsToldOnce) {
  User& user = User::Instance();
  user.SetData(GameData{20, 2});
  user.save();
  EXPECT_EQ(user.TakeSaveNotice(), "");
  // Until this is lifted saves are refused, and gains go on counting from the last accepted
  // record, money 20 and level 2.
  Store().SetFlushFails(true);
  user.SetData(GameData{50, 3});
  user.save();
  user.SetData(GameData{60, 4});
  user.save();
  EXPECT_EQ(user.TakeSaveNotice(), User::kSaveRefusedNotice);
  EXPECT_EQ(user.TakeSaveNotice(), "") << "told once";
  user.save();
  EXPECT_EQ(user.TakeSaveNotice(), "") << "a refusal after the notice is not told again";
  Store().SetFlushFails(false);
  Store().SaveAsAnotherCopy(kKey, R"({"money":25,"level":2})");  // another copy earned 5
  user.AddMoney(1);
  user.save();
  // This copy went from 20 to 61, a gain of 41 over two refused saves and the last coin. Added to
  // the other copy's 25 that makes 66; level 4 beats 2.
  EXPECT_EQ(Store().Saved().at(kKey), R"({"money":66,"level":4})");

  Store().SetSharedWithAnotherCopy(true);
  // Unlike the refusal, this notice is not used up by taking it.
  EXPECT_EQ(user.TakeSaveNotice(), User::kSharedNotice);
  EXPECT_EQ(user.TakeSaveNotice(), User::kSharedNotice) << "said while it lasts";
}

// Merged money is stored + mine - base, held between 0 and the largest int32_t; the level is the
// higher of mine and stored. The base is what this copy started from, so only its own change is
// added.
TEST(UserMerge, AddsThisCopysGainsToTheStoredRecordAndKeepsTheHigherLevel) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    GameData base, mine, stored, merged;
  };
  // Examples: 45 + 30 - 0 = 75; 120 + 40 - 100 = 60; 30 + 0 - 100 = -70, which becomes 0. In the
  // last case the sum is twice the limit, so it has to be formed without overflowing int32_t.
  const Case cases[] = {
      {{0, 1}, {30, 2}, {0, 1}, {30, 2}},         // alone: this copy's record
      {{0, 1}, {30, 2}, {45, 3}, {75, 3}},        // both won from the same start
      {{10, 3}, {10, 4}, {90, 9}, {90, 9}},       // skipped a level, no money
      {{100, 2}, {40, 2}, {120, 2}, {60, 2}},     // spent 60 here
      {{100, 2}, {0, 2}, {30, 5}, {0, 5}},        // never below nothing
      {{0, 1}, {kMax, 2}, {kMax, 3}, {kMax, 3}},  // never beyond the limit
  };
  for (const Case& c : cases) {
    const GameData merged = User::Merge(c.base, c.mine, c.stored);
    EXPECT_EQ(merged.money, c.merged.money) << GameDataToJson(c.stored);
    EXPECT_EQ(merged.level, c.merged.level) << GameDataToJson(c.stored);
  }
}

}  // namespace
