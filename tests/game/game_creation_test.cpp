/*
 * Checks how a saved level number is turned into an entry of the level table and then into a game.
 * The first group calls Game::ChooseLevel on hand-built tables and compares the index it returns
 * and the line it logs. The fixture group goes through Game::CreateGame, so the chosen entry also
 * has to load its scene, with the first entry as the fallback. LevelConfig::Use installs a table
 * for the CreateGame that follows, so it has to come first.
 */
#include <gtest/gtest.h>

#include "game_flow_fixture.h"

namespace {

using game_test::FlowFixture;

// Keeps the given order and accepts repeated IDs, since the choice depends on both. Each entry
// gets one cell so that a runway can be built from it.
std::vector<LevelData> Table(std::vector<std::pair<int, int>> idAndScene) {
  std::vector<LevelData> levels;
  for (const auto& [id, scene] : idAndScene) {
    LevelData data;
    data.ID = id;
    data.SceneId = scene;
    data.Cell.push_back(LevelCellData{{"0_00"}});
    levels.push_back(std::move(data));
  }
  return levels;
}

std::vector<LevelData> Ids1To11() {
  std::vector<std::pair<int, int>> entries;
  for (int id = 1; id <= 11; ++id) entries.emplace_back(id, 1);
  return Table(entries);
}

// With N entries the saved number is reduced modulo N - 1, and a remainder of 0 stands for N - 1.
// Here N is 11: 21 mod 10 gives ID 1, while 20 mod 10 gives 0 and so ID 10.
TEST(GameChooseLevel, SavedLevelsCycleThroughOneToNMinusOne) {
  engine::World world;
  const std::vector<LevelData> levels = Ids1To11();
  const std::pair<int, int> cases[] = {{1, 1},  {10, 10}, {11, 1}, {20, 10},
                                       {21, 1}, {5, 5},   {15, 5}};
  for (const auto& [saved, id] : cases) {
    EXPECT_EQ(levels[static_cast<size_t>(Game::ChooseLevel(levels, saved))].ID, id) << saved;
  }
  // Index 10 holds ID 11, which no remainder reaches, so the cycle leaves the last entry out.
  for (int saved = 1; saved <= 200; ++saved) EXPECT_NE(Game::ChooseLevel(levels, saved), 10);
}

TEST(GameChooseLevel, TakesTheFirstEntryOfTheReducedIdInListOrder) {
  engine::World world;
  const std::vector<LevelData> levels = Table({{2, 1}, {1, 1}, {1, 2}, {9, 1}});
  EXPECT_EQ(Game::ChooseLevel(levels, 1), 1);  // r = 1: the first entry with ID 1
  EXPECT_EQ(Game::ChooseLevel(levels, 3), 0);  // r = 3 mod 3 = 0 -> 3: none -> the first entry
}

TEST(GameChooseLevel, FaultsGiveOneLineAndTheFirstEntry) {
  struct Case {
    std::vector<LevelData> levels;
    int saved;
    int index;
    const char* line;
  };
  // An empty table gives -1, as there is no entry to point at; the other cases give index 0. A C++
  // remainder keeps the sign of the saved number, so -3 stays -3 and -2147483648 mod 10 is -8, and
  // neither matches an ID.
  const Case cases[] = {
      {{}, 1, -1, "CreateGame: the level table has no entry; no game is created"},
      {Table({{4, 1}}), 7, 0,
       "CreateGame: the level table has 1 entry, the level cycle needs 2; playing the first "
       "entry (ID 4)"},
      {Table({{5, 1}, {6, 1}, {7, 1}}), 1, 0,
       "CreateGame: no level has ID 1 (saved level 1, 3 entries); playing the first entry (ID 5)"},
      {Ids1To11(), -3, 0,
       "CreateGame: no level has ID -3 (saved level -3, 11 entries); playing the first entry (ID "
       "1)"},
      {Ids1To11(), -2147483647 - 1, 0,
       "CreateGame: no level has ID -8 (saved level -2147483648, 11 entries); playing the "
       "first entry (ID 1)"},
  };
  for (const Case& c : cases) {
    engine::World world;
    engine::ScopedLogCapture log;
    EXPECT_EQ(Game::ChooseLevel(c.levels, c.saved), c.index) << c.line;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
  }
}

// Saved level 0 is reduced like any other number (to N − 1), and a skipped entry still
// counts in N, so the other levels keep their saved numbers.
TEST(GameChooseLevel, ZeroAndSkippedEntriesFollowTheCycle) {
  engine::World world;
  EXPECT_EQ(Game::ChooseLevel(Ids1To11(), 0), 9);  // ID 10
  LevelConfig table;
  table.Level = Table({{1, 1}, {2, 1}, {4, 1}, {5, 1}});
  table.Skipped = {
      {2, "Level.json: /Level/2/ID: expected an integer; this level entry is skipped"}};
  // Four entries plus one skipped make N = 5, so the divisor is 4: saved 5 gives ID 1, while 0 and
  // 8 leave 0 and so give ID 4. Counting only the loaded entries would divide by 3 and send saved
  // 4 to ID 1.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {4, 4}, {5, 1}, {0, 4}, {8, 4}};
  for (const auto& [saved, id] : cases) {
    EXPECT_EQ(table.Level[static_cast<size_t>(Game::ChooseLevel(table, saved))].ID, id) << saved;
  }
}

class GameCreationTest : public FlowFixture {};

TEST_F(GameCreationTest, CreateGamePlaysTheReducedEntryOfTheTable) {
  // Entry k of the test table has a runway of length 12 k (entry 2: 64.5).
  const std::pair<int, float> cases[] = {{1, 12.0f},  {10, 120.0f}, {11, 12.0f}, {20, 120.0f},
                                         {21, 12.0f}, {2, 64.5f},   {3, 36.0f}};
  for (const auto& [saved, length] : cases) {
    Game* game = Game::CreateGame(saved);
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(game->GetRunway()->Length(), length) << saved;
    Frame();
  }
}

TEST_F(GameCreationTest, ASceneThatDoesNotLoadFallsBackToTheFirstEntry) {
  struct Case {
    std::vector<LevelData> levels;
    std::vector<std::string> lines;
    bool created;
  };
  // Saved level 2 is reduced by the size of each table. Three entries give 2 mod 2 = 0 and so ID
  // 2; two entries give 2 mod 1 = 0 and so ID 1, which is already the first entry and leaves no
  // fallback to try.
  const Case cases[] = {
      {Table({{1, 1}, {2, 7}, {3, 1}}),
       {"CreateGame: level ID 2: the scene template \"Scenes/Morrowseed_7\" does not load; "
        "playing the first entry (ID 1) instead"},
       true},
      {Table({{1, 1}, {2, 9}, {3, 1}}),
       {"CreateGame: level ID 2: Scenes/Morrowseed_9.json: /: a level scene needs a Game at "
        "its root; playing the first entry (ID 1) instead"},
       true},
      {Table({{1, 7}, {2, 9}}),
       {"CreateGame: level ID 1: the scene template \"Scenes/Morrowseed_7\" does not load; no "
        "game is created"},
       false},
      {Table({{1, 7}, {2, 9}, {3, 1}}),
       {"CreateGame: level ID 2: Scenes/Morrowseed_9.json: /: a level scene needs a Game at "
        "its root; the first entry (ID 1) does not load either; no game is created"},
       false},
      {{}, {"CreateGame: the level table has no entry; no game is created"}, false},
  };
  for (const Case& c : cases) {
    LevelConfig table;
    table.Level = c.levels;
    LevelConfig::Use(table);
    engine::ScopedLogCapture log;
    Game* game = Game::CreateGame(2);
    EXPECT_EQ(game != nullptr, c.created);
    EXPECT_EQ(log.Lines(), c.lines);
    if (game != nullptr) {
      EXPECT_EQ(game->GameState(), Game::State::Ready);
    }
    // The search runs before the frame ends, so a rejected scene must be gone at once and not
    // merely queued for removal.
    EXPECT_EQ(world.FindObjectByName("NotALevel", true), nullptr);
    Frame();
  }
}

// The table of the test content with its second entry broken: one line at loading, and
// every other saved level still plays its own entry.
TEST_F(GameCreationTest, ABrokenEntryLeavesEveryOtherLevelPlayable) {
  LevelConfig table;
  std::string error;
  ASSERT_TRUE(LevelConfig::Parse(
      R"({"Level":[{"ID":1,"SceneId":1,"Cell":[{"Data":["0_00"]}]},{"ID":1.5,"SceneId":1},
                   {"ID":3,"SceneId":1,"Cell":[{"Data":["0_00"]},{"Data":["0_00"]},{"Data":["0_00"]}]},
                   {"ID":2,"SceneId":1,"Cell":[{"Data":["0_00"]},{"Data":["0_00"]}]}]})",
      "Level.json", table, error))
      << error;
  ASSERT_EQ(table.Skipped.size(), 1u);
  LevelConfig::Use(table);
  // Four entries in the file: saved levels cycle 1, 2, 3 (each cell is 12 long).
  const std::pair<int, float> cases[] = {{1, 12.0f}, {2, 24.0f}, {3, 36.0f}, {4, 12.0f}};
  // IDs 2 and 3 stand in the opposite order in the file, so the lengths 24 and 36 show that the
  // lookup goes by ID and not by position.
  for (const auto& [saved, length] : cases) {
    engine::ScopedLogCapture log;
    Game* game = Game::CreateGame(saved);
    ASSERT_NE(game, nullptr) << saved;
    EXPECT_EQ(game->GameState(), Game::State::Ready);
    EXPECT_FLOAT_EQ(game->GetRunway()->Length(), length) << saved;
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    Frame();
  }
}

TEST_F(GameCreationTest, WithoutALevelTableTheProcessRunsOnWithoutAGame) {
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game/broken_level");
  EXPECT_EQ(Game::CreateGame(1), nullptr);
  EXPECT_EQ(Game::Instance(), nullptr);
  // Eight frames with no Game instance: the screens and components already in the world must cope
  // with its absence.
  Run(1.0f);
}

}  // namespace
