#pragma once
#include <cstddef>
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

// An entry of the level table's file that could not be read.
struct SkippedLevel {
  size_t Index = 0;  // its place in the file's "Level" array
  std::string Line;  // the reason, naming the file and the place
};

// The level table, read from the JSON resource "Level" once per world (process).
struct LevelConfig {
  // The readable entries, in file order.
  std::vector<LevelData> Level;
  // The entries of the file that could not be read, in file order; each is left out of
  // `Level` and the rest are played.
  std::vector<SkippedLevel> Skipped;
  // The number of entries in the file, skipped ones included: the level cycle counts them,
  // so one broken entry does not move every later level to another saved number.
  int EntryCount() const { return static_cast<int>(Level.size() + Skipped.size()); }
  // The loaded table; an empty one (after one clear log line) when the resource is
  // missing or not a table at all. Each skipped entry is logged once, at loading.
  static LevelConfig& Instance();
  // Makes `table` the running world's table in place of the resource (tools and tests).
  static void Use(LevelConfig table);
  // Parses the table text; false with `error` naming the place when it is not a table (not
  // JSON, or no "Level" array). An entry that cannot be read goes to `Skipped`.
  static bool Parse(const std::string& text, const std::string& source, LevelConfig& out,
                    std::string& error);
};
