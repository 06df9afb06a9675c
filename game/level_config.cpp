/*
 * Turns the JSON level table into LevelData entries and gives the running world one shared copy.
 * Instance reads and parses on its first call and returns the same slot from then on, while Use
 * fills or replaces that slot directly. Parse separates a fault of the whole table, which returns
 * false, from a fault inside one entry, which only moves that entry to Skipped.
 */
#include "game/level_config.h"

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"

namespace {

constexpr std::string_view kResourcePath = "Level";
constexpr const char* kSourceName = "Level.json";

// The table of the running world: read at the first access, kept until the world ends.
struct LoadedLevelConfig {
  bool loaded = false;
  LevelConfig table;
};

}  // namespace

std::string LevelCellData::Random() const {
  // The empty id is a valid answer: Runway::AddCell then places its fallback cell.
  if (Data.empty()) return "";
  return Data[static_cast<size_t>(engine::RandomInt(0, static_cast<int>(Data.size())))];
}

bool LevelConfig::Parse(const std::string& text, const std::string& source, LevelConfig& out,
                        std::string& error) {
  const auto parsed = engine::ParseJson(text, source);
  if (!parsed) {
    error = parsed.error().Message();
    return false;
  }
  engine::JsonRecordReader reader(source);
  const engine::JsonField root = reader.Root(parsed.value());
  const std::vector<engine::JsonField> entries = root.Member("Level").Elements();
  if (!reader.ok()) {
    // Not a table at all: nothing can be played from it.
    error = reader.Errors().front().Message();
    return false;
  }
  // Filled aside and moved to `out` only at the end, so a false return leaves the caller's table
  // untouched.
  LevelConfig table;
  for (size_t index = 0; index < entries.size(); ++index) {
    const engine::JsonField& level = entries[index];
    // The reader gathers errors over the whole file, so the count before an entry marks where its
    // own begin. With 3 errors before and 5 after, faults is 2 and the line quotes the first and
    // adds "(and 1 more)".
    const size_t errorsBefore = reader.Errors().size();
    LevelData data;
    data.ID = level.Member("ID").AsInt();
    data.SceneId = level.Member("SceneId").AsInt();
    // A level or cell without its list has none: the runway then falls back per cell.
    for (const engine::JsonField& cell : level.OptionalMember("Cell").Elements()) {
      LevelCellData cellData;
      for (const engine::JsonField& id : cell.OptionalMember("Data").Elements()) {
        cellData.Data.push_back(id.AsString());
      }
      data.Cell.push_back(std::move(cellData));
    }
    const size_t faults = reader.Errors().size() - errorsBefore;
    if (faults == 0) {
      table.Level.push_back(std::move(data));
      continue;
    }
    std::string line = reader.Errors()[errorsBefore].Message();
    if (faults > 1) line += " (and " + std::to_string(faults - 1) + " more)";
    table.Skipped.push_back(SkippedLevel{index, line + "; this level entry is skipped"});
  }
  out = std::move(table);
  return true;
}

void LevelConfig::Use(LevelConfig table) {
  LoadedLevelConfig& slot = engine::World::Current().State<LoadedLevelConfig>();
  // Without the mark, the next Instance call would read the resource over this table.
  slot.loaded = true;
  slot.table = std::move(table);
}

LevelConfig& LevelConfig::Instance() {
  engine::World& world = engine::World::Current();
  LoadedLevelConfig& slot = world.State<LoadedLevelConfig>();
  if (slot.loaded) return slot.table;
  // Set before the read, so a missing or broken table is tried and logged once and later calls get
  // the empty one.
  slot.loaded = true;
  const auto text = engine::Resources::Of(world).ReadText(kResourcePath, {".json"});
  if (!text) {
    engine::Log(std::string(kSourceName) +
                ": the level table (resource \"Level\") is missing; no level can be played");
    return slot.table;
  }
  std::string error;
  if (!Parse(*text, kSourceName, slot.table, error)) {
    slot.table = LevelConfig();
    engine::Log(error + "; the level table is not loaded, no level can be played");
  }
  for (const SkippedLevel& skipped : slot.table.Skipped) engine::Log(skipped.Line);
  return slot.table;
}
