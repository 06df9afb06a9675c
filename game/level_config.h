#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One cell position of a runway: candidate cell template ids.
struct LevelCellData {
  std::vector<std::string> Data;
  // One candidate drawn at random; "" when there is none.
  std::string Random() const;
};

// One level: the scene to instantiate and its cells.
struct LevelData {
  int32_t ID = 0;
  int32_t SceneId = 0;
  std::vector<LevelCellData> Cell;
};

// The level table, read from the JSON resource "Level" once per world (process).
struct LevelConfig {
  std::vector<LevelData> Level;
  // The loaded table; an empty one (after one clear log line) when the resource is
  // missing or broken.
  static LevelConfig& Instance();
  // Makes `table` the running world's table in place of the resource (tools and tests).
  static void Use(LevelConfig table);
  // Parses the table text; false with `error` naming the place when it is not a table.
  static bool Parse(const std::string& text, const std::string& source, LevelConfig& out,
                    std::string& error);
};
