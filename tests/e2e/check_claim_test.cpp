// What `morrowseed check` promises: with 0 errors on the shipped resources, a bot run
// through every played entry of the level table logs no line but the game's fixed debug
// lines (no missing sprite, material, clip, cell or reference).
#include <fstream>
#include <sstream>

#include "game/level_config.h"
#include "game/user.h"
#include "tools/commands.h"
#include "tools/log_lines.h"
#include "whole_game.h"

namespace e2e {
namespace {

int PlayedEntries() {
  std::ifstream in(std::filesystem::path(MS_RESOURCES_DIR) / "Level.json");
  std::stringstream text;
  text << in.rdbuf();
  LevelConfig table;
  std::string error;
  EXPECT_TRUE(LevelConfig::Parse(text.str(), "Level.json", table, error)) << error;
  return table.EntryCount() - 1;  // saved levels 1 … N − 1 play every entry that is played
}

TEST_F(WholeGame, ACleanCheckMeansNoErrorLineInABotRunThroughEveryLevel) {
  ASSERT_EQ(RunCheck(AppOptions{}, MS_RESOURCES_DIR), 0);
  const int levels = PlayedEntries();
  ASSERT_GE(levels, 1);
  for (int level = 1; level <= levels; ++level) {
    SCOPED_TRACE("saved level " + std::to_string(level));
    app_.reset();
    SaveBeforeBoot(R"({"money":0,"level":)" + std::to_string(level) + "}");
    BotOptions bot;
    bot.retries = 0;  // a lost level is skipped: every level ends in a saved level + 1
    BootWithBot(Options(), bot);
    EXPECT_TRUE(RunUntil([&] { return User::Instance().Data().level == level + 1; }, 150.0))
        << "state " << GameStateName(State());
  }
  std::vector<std::string> faults;
  int results = 0;  // every level was played to its end
  for (const std::string& line : log_.Lines()) {
    if (line == "游戏胜利" || line == "游戏失败") ++results;
    if (!IsGameDebugLine(line)) faults.push_back(line);
  }
  EXPECT_EQ(results, levels);
  EXPECT_TRUE(faults.empty()) << faults.size() << " lines, the first: " << faults.front();
}

}  // namespace
}  // namespace e2e
