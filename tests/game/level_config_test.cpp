/*
 * Checks how the text of a level table becomes entries and how a world comes by its one table. The
 * parse tests hand text to LevelConfig::Parse and tell two outcomes apart: a text that is no table
 * fails, while a single bad entry goes to Skipped and parsing still succeeds. The instance tests
 * set the resource root of a new World, call LevelConfig::Instance and compare the log. The root
 * has to be set before the first Instance call, because the table is read then and kept.
 */
#include "game/level_config.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

TEST(LevelCellData, RandomDrawsOneCandidateOrNothing) {
  engine::World world;
  // A cell without candidates gives an empty id, not an error.
  EXPECT_EQ(LevelCellData{}.Random(), "");
  const LevelCellData single{{"0_00"}};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(single.Random(), "0_00");

  const LevelCellData three{{"a", "b", "c"}};
  std::map<std::string, int> seen;
  // A fair draw gives each candidate about 1000 of the 3000, with a standard deviation near 26.
  // The limits of 850 and 1150 lie more than five deviations away, so chance alone practically
  // never fails the test, while a clear bias does.
  for (int i = 0; i < 3000; ++i) ++seen[three.Random()];
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [id, count] : seen) {
    EXPECT_GT(count, 850) << id;
    EXPECT_LT(count, 1150) << id;
  }
}

TEST(LevelConfig, ParsesTheTableInFileOrder) {
  const std::string text =
      R"({"Level":[{"ID":1,"SceneId":1,"Cell":[{"Data":["0_00"]}]},)"
      R"({"ID":2,"SceneId":3,"Cell":[{"Data":["0_00","0_01"]},{"Data":[]}]}]})";
  LevelConfig table;
  std::string error;
  ASSERT_TRUE(LevelConfig::Parse(text, "Level.json", table, error)) << error;
  ASSERT_EQ(table.Level.size(), 2u);
  EXPECT_EQ(table.Level[0].ID, 1);
  EXPECT_EQ(table.Level[1].SceneId, 3);
  ASSERT_EQ(table.Level[1].Cell.size(), 2u);
  EXPECT_EQ(table.Level[1].Cell[0].Data, (std::vector<std::string>{"0_00", "0_01"}));
  EXPECT_TRUE(table.Level[1].Cell[1].Data.empty());
}

TEST(LevelConfig, ParseRefusesWhatIsNotATableNamingThePlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The expected text is only the start of the message. In the last case the second line of the
  // text is {"ID":1,}]} and its ninth character is the brace after the trailing comma, hence
  // column 9.
  const Case cases[] = {
      {R"({"Levels":[]})", "Level.json: /Level: missing required field"},
      {R"({"Level":{}})", "Level.json: /Level: expected an array, found object"},
      {R"([1, 2])", "Level.json: /: expected an object, found array"},
      {"{\"Level\":[\n{\"ID\":1,}]}", "Level.json: line 2, column 9: unexpected '}'"},
  };
  for (const Case& c : cases) {
    LevelConfig table;
    table.Level.resize(1);  // untouched on failure
    std::string error;
    EXPECT_FALSE(LevelConfig::Parse(c.text, "Level.json", table, error)) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(table.Level.size(), 1u);
  }
}

// One unreadable entry is left out with one line naming it; the other entries stay, and
// the level cycle still counts the file's entries.
TEST(LevelConfig, AnUnreadableEntryIsSkippedWithOneLineAndTheRestKept) {
  struct Case {
    const char* entry;  // placed second of three
    const char* line;
  };
  // An entry gives one line however many faults it has. The fifth case lacks its ID and also has
  // an object for Cell: the line names the ID and counts the other as "(and 1 more)".
  const Case cases[] = {
      {R"({"ID":2,"Cell":[]})", "Level.json: /Level/1/SceneId: missing required field"},
      {R"({"ID":1.5,"SceneId":1})", "Level.json: /Level/1/ID: expected an integer"},
      {R"({"ID":2,"SceneId":"one"})",
       "Level.json: /Level/1/SceneId: expected an integer, found string"},
      {R"({"ID":2,"SceneId":1,"Cell":[{"Data":[7]}]})",
       "Level.json: /Level/1/Cell/0/Data/0: expected a string, found number 7"},
      {R"({"SceneId":1,"Cell":{}})",
       "Level.json: /Level/1/ID: missing required field (and 1 more)"},
      {R"("level two")", "Level.json: /Level/1"},
      {R"({"ID":99999999999,"SceneId":1})", "Level.json: /Level/1/ID"},
  };
  for (const Case& c : cases) {
    // The bad entry sits between two good ones, which leave out Cell and are accepted all the
    // same. Finding SceneId 4 at position 1 shows that the kept entries close up.
    const std::string text =
        std::string(R"({"Level":[{"ID":1,"SceneId":1},)") + c.entry + R"(,{"ID":3,"SceneId":4}]})";
    LevelConfig table;
    std::string error;
    ASSERT_TRUE(LevelConfig::Parse(text, "Level.json", table, error)) << error;
    ASSERT_EQ(table.Level.size(), 2u) << c.entry;
    EXPECT_EQ(table.Level[0].ID, 1);
    EXPECT_EQ(table.Level[1].SceneId, 4);
    ASSERT_EQ(table.Skipped.size(), 1u) << c.entry;
    // Counted from zero in the file, so the second of three entries is 1.
    EXPECT_EQ(table.Skipped[0].Index, 1u);
    EXPECT_EQ(table.Skipped[0].Line.rfind(c.line, 0), 0u) << table.Skipped[0].Line;
    EXPECT_NE(table.Skipped[0].Line.find("; this level entry is skipped"), std::string::npos);
    // Two kept and one skipped make 3.
    EXPECT_EQ(table.EntryCount(), 3);
  }
}

TEST(LevelConfig, InstanceReadsTheResourceOnceAndKeepsIt) {
  engine::World world;
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game");
  LevelConfig& first = LevelConfig::Instance();
  EXPECT_EQ(first.Level.size(), 11u);
  // A second read from this folder would find no table and log a line. The same address, 11
  // entries and a silent log show that the first result is reused.
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game/no-such-folder");
  engine::ScopedLogCapture log;
  EXPECT_EQ(&LevelConfig::Instance(), &first);
  EXPECT_EQ(LevelConfig::Instance().Level.size(), 11u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LevelConfig, ABadResourceGivesOneLineAndAnEmptyTable) {
  struct Case {
    const char* root;
    const char* line;
  };
  const Case cases[] = {
      {"/game/no-such-folder",
       "Level.json: the level table (resource \"Level\") is missing; no level can be played"},
      {"/game/broken_level",
       "Level.json: line 2, column 28: unexpected string literal; expected '}'; the level "
       "table is not loaded, no level can be played"},
  };
  for (const Case& c : cases) {
    // A table is kept once read, so each case needs a world of its own to make Instance read
    // again.
    engine::World world;
    engine::Resources::Of(world).SetRoot(std::string(MS_TEST_DATA_DIR) + c.root);
    engine::ScopedLogCapture log;
    EXPECT_TRUE(LevelConfig::Instance().Level.empty()) << c.root;
    // Asked a second time on purpose: the failed load must not be repeated, or the log below would
    // hold two lines.
    EXPECT_TRUE(LevelConfig::Instance().Level.empty()) << c.root;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
  }
}

TEST(LevelConfig, InstanceLogsEachSkippedEntryOnceAndKeepsTheOthers) {
  engine::World world;
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game/wrong_level");
  engine::ScopedLogCapture log;
  ASSERT_EQ(LevelConfig::Instance().Level.size(), 1u);
  EXPECT_EQ(LevelConfig::Instance().Level[0].ID, 1);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Level.json: /Level/1/SceneId: expected an integer, found string; "
                             "this level entry is skipped"}));
}

}  // namespace
