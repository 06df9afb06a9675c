// morrowseed daily: the day's level, its candidate and its proof.
#include "tools/daily_tool.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/platform/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/services/service_clients.h"
#include "game/daily_entry.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/user.h"
#include "services/project.h"
#include "tools/bot.h"
#include "tools/commands.h"
#include "tools/log_lines.h"

namespace {

// Counted on the world's own clock, so boot and the wait for the first game use it up too. A run
// that reaches it counts as not won.
constexpr double kRunTimeLimit = 300.0;

// The defaults stand for a run that ends without a result, either at the time limit or because the
// game is gone.
struct DailyRun {
  bool won = false;
  double duration = 0.0;
  std::vector<std::string> faults;  // lines logged from the level's creation to the press
};

// Boots a world of its own, puts the day's level in place of the first game and plays it
// with the bot (steering or idle) until its result shows.
std::optional<DailyRun> PlayDaily(const std::filesystem::path& resources,
                                  const std::filesystem::path& data_dir, const LevelData& level,
                                  uint64_t seed, bool steer, std::string& error) {
  // Each run gets its own app and world and the seed it is given, so nothing in the world carries
  // over from the run before.
  AppOptions options;
  options.headless = true;
  options.seed = seed;
  options.data_dir = data_dir;
  GameApp app(options);
  engine::ScopedLogCapture log;
  if (!app.Boot(resources, error)) return std::nullopt;
  engine::World& world = app.World();
  // Progress lives in memory and starts from the same fixed save for each run. The store has to be
  // in place before the load below, which replaces what a User created during boot had read.
  auto store = std::make_unique<engine::MemoryPreferenceStore>();
  store->SetString(Project::Instance()->Setting.GameName + "_SAVE_DATA",
                   GameDataToJson(GameData{0, 1}));
  engine::Runtime::Of(world).SetPreferences(std::move(store));
  engine::ServiceClients::Of(world).SetDataDir({});
  if (User::HasInstance()) User::Instance().load();
  BotOptions bot;
  bot.steer = steer;
  // The result screen is left unanswered, since the loop below takes the result from the game's
  // state and stops there.
  bot.answer_results = false;
  app.SetFrameHook(MakeBotHook(bot));
  while (Game::Instance() == nullptr && world.Time() < 10.0) app.Frame(options.dt);
  // Drops what boot and the first game logged, so that the error below and the faults gathered
  // later concern the day's level alone.
  log.Clear();
  if (Game::CreateGameFor(level) == nullptr) {
    error = "the day's level does not load: " + (log.Lines().empty() ? "" : log.Lines().back());
    return std::nullopt;
  }
  DailyRun run;
  std::optional<double> started;
  while (world.Time() < kRunTimeLimit) {
    app.Frame(options.dt);
    Game* game = Game::Instance();
    if (game == nullptr) break;
    const Game::State state = game->GameState();
    // Entered once, on the first frame seen running. Lines logged after that frame are not counted
    // as layout faults, and a level that never starts reports none.
    if (!started && state == Game::State::Runing) {
      started = world.Time();
      for (const std::string& line : log.Lines()) {
        if (!IsGameDebugLine(line)) run.faults.push_back(line);
      }
    }
    if (state == Game::State::Win || state == Game::State::Lose) {
      run.won = state == Game::State::Win;
      // Time from the start of play, not from boot: started at 4.0 and decided at 64.5 gives 60.5.
      // If the running state was never seen, the duration is 0.
      run.duration = world.Time() - started.value_or(world.Time());
      break;
    }
  }
  return run;
}

// Cells are written as the first entry of each, with an empty string for an empty cell.
// OfferReportedDaily rebuilds the same array and compares it, so the two must change together.
nlohmann::ordered_json ProofJson(const runs::DailyProof& p) {
  nlohmann::ordered_json j;
  j["candidate"] = p.candidate;
  j["look"] = p.level.SceneId;
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (const LevelCellData& c : p.level.Cell) cells.push_back(c.Data.empty() ? "" : c.Data[0]);
  j["cells"] = cells;
  j["bot_runs"] = p.bot_runs;
  j["bot_wins"] = p.bot_wins;
  j["idle"] = p.idle_won ? "won" : "lost";
  j["win_durations"] = p.win_durations;
  j["layout_faults"] = p.layout_faults;
  j["refused"] = runs::DailyRefusals(p);
  return j;
}

// For messages to people; an empty cell shows as "?" here, unlike in the JSON.
std::string CellsText(const LevelData& level) {
  std::string text;
  for (const LevelCellData& c : level.Cell) {
    if (!text.empty()) text += " ";
    text += c.Data.empty() ? "?" : c.Data[0];
  }
  return text;
}

}  // namespace

// Tries candidates in number order and stops at the first accepted one; those before it land in
// `choice.refused` in that order. False means that a level could not be drawn or a run could not
// be played. When every candidate is refused it still returns true, with `choice.accepted` left
// unset.
bool ChooseDaily(const std::filesystem::path& resources, const std::string& date,
                 DailyChoice& choice, std::string& error) {
  std::error_code ec;
  // The process id keeps the scratch directories of simultaneous runs apart.
  const std::filesystem::path data_dir =
      std::filesystem::temp_directory_path(ec) / ("morrowseed-daily-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data_dir, ec);
  LevelConfig table;
  {
    // The table as the game reads it, in a world of its own.
    engine::World reader;
    engine::Resources::Of(reader).SetRoot(resources);
    engine::ScopedLogCapture quiet;
    // Copied into a table declared outside this block, because `reader` is destroyed at its end
    // while the candidates are still to be drawn.
    table = LevelConfig::Instance();
  }
  bool ok = true;
  for (int candidate = 0; candidate < runs::kDailyCandidates && ok; ++candidate) {
    const std::optional<LevelData> level = runs::DailyCandidate(table, date, candidate);
    if (!level) {
      error = "the level table has no lesson cell, endless cell or three kinds of challenge";
      ok = false;
      break;
    }
    runs::DailyProof proof;
    proof.date = date;
    proof.candidate = candidate;
    proof.level = *level;
    // Seeds run from 1 to kDailyBotRuns, the same for each candidate and each day, so a proof can
    // be repeated.
    for (int run = 0; run < runs::kDailyBotRuns && ok; ++run) {
      const std::optional<DailyRun> r =
          PlayDaily(resources, data_dir, *level, static_cast<uint64_t>(run + 1), true, error);
      if (!r) {
        ok = false;
        break;
      }
      // The first run alone supplies the layout faults.
      if (run == 0) proof.layout_faults = r->faults;
      ++proof.bot_runs;
      if (r->won) {
        ++proof.bot_wins;
        proof.win_durations.push_back(r->duration);
      }
      // Stop early once the candidate cannot reach the wins it needs.
      if (proof.bot_wins + (runs::kDailyBotRuns - proof.bot_runs) < runs::kDailyBotWinsNeeded) {
        break;
      }
    }
    // The breaks above leave just the loop over runs; this one leaves the loop over candidates.
    if (!ok) break;
    // The idle run is spared for a candidate that has already failed. It uses seed 1, like the
    // first bot run, so the two differ in steering alone.
    if (proof.bot_wins >= runs::kDailyBotWinsNeeded) {
      const std::optional<DailyRun> idle = PlayDaily(resources, data_dir, *level, 1, false, error);
      if (!idle) {
        ok = false;
        break;
      }
      proof.idle_won = idle->won;
    }
    if (runs::DailyAccepted(proof)) {
      choice.accepted = proof;
      break;
    }
    choice.refused.push_back(proof);
  }
  // Failures above break rather than return, so the scratch directory is removed on those paths
  // too.
  std::filesystem::remove_all(data_dir, ec);
  return ok;
}

std::string DailyReportJson(const std::string& date, const DailyChoice& choice) {
  nlohmann::ordered_json j;
  j["date"] = date;
  // Null when no candidate was accepted, which OfferReportedDaily recognises as a day without a
  // proved level.
  j["level"] = choice.accepted ? ProofJson(*choice.accepted) : nlohmann::ordered_json();
  nlohmann::ordered_json refused = nlohmann::ordered_json::array();
  for (const runs::DailyProof& p : choice.refused) refused.push_back(ProofJson(p));
  j["refused"] = refused;
  return j.dump(2);
}

void OfferDaily(GameApp& app, const runs::DailyProof& proof) {
  engine::World& world = app.World();
  (void)world;
  SetDailyDate(proof.date);
  const LevelData level = proof.level;
  // The starter holds its own copy of the level, since it may be called after `proof` is gone.
  SetDailyStarter([level] { Game::CreateGameFor(level); });
}

// Nothing is offered until every check has passed; on false, `why` holds the reason and the app's
// daily level is unchanged.
bool OfferReportedDaily(GameApp& app, const std::string& report, std::string& why) {
  // With exceptions turned off, malformed text yields a discarded value, tested next.
  const nlohmann::json j = nlohmann::json::parse(report, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "the report is not a JSON object";
    return false;
  }
  const std::optional<std::string> date =
      j.contains("date") && j["date"].is_string() ? runs::ParseDailyDate(j["date"]) : std::nullopt;
  if (!date) {
    why = "the report names no date (\"date\": \"YYYY-MM-DD\")";
    return false;
  }
  // A missing "level" and a null one both end up as null here. The object test must come before
  // the `value` calls below, which throw on anything else.
  const nlohmann::json level = j.value("level", nlohmann::json());
  if (!level.is_object()) {
    why = "no candidate of " + *date + " proved";
    return false;
  }
  const nlohmann::json candidate = level.value("candidate", nlohmann::json());
  // The range is tested at 64 bits before narrowing to int; otherwise 4294967296 could wrap to 0
  // and pass as the first candidate.
  if (!candidate.is_number_integer() || candidate.get<int64_t>() < 0 ||
      candidate.get<int64_t>() >= runs::kDailyCandidates) {
    why = "the report's \"level\".\"candidate\" is not a candidate number";
    return false;
  }
  // The level is drawn again from this game's own table: the report only says which
  // candidate proved, and it must be the one this table draws.
  engine::World& world = app.World();
  (void)world;
  const int number = candidate.get<int>();
  const std::optional<LevelData> drawn =
      runs::DailyCandidate(LevelConfig::Instance(), *date, number);
  if (!drawn) {
    why = "the level table has no lesson cell, endless cell or three kinds of challenge";
    return false;
  }
  nlohmann::json cells = nlohmann::json::array();
  for (const LevelCellData& c : drawn->Cell) cells.push_back(c.Data.empty() ? "" : c.Data[0]);
  // A missing "cells" or "look" reads as null, which equals neither an array nor a number, so it
  // is refused as well.
  if (level.value("cells", nlohmann::json()) != cells ||
      level.value("look", nlohmann::json()) != drawn->SceneId) {
    why = "candidate " + std::to_string(number) + " of " + *date +
          " in the report is not the level this game draws (" + CellsText(*drawn) + ")";
    return false;
  }
  // The run counts and durations keep their defaults, as OfferDaily reads just the date and the
  // level.
  runs::DailyProof proof;
  proof.date = *date;
  proof.candidate = number;
  proof.level = *drawn;
  OfferDaily(app, proof);
  return true;
}

// Exit status 1 covers both a failure to choose and a day with no proved candidate; in the second
// case the report is still printed first.
int RunDaily(const AppOptions& options, const std::filesystem::path& resources) {
  const std::string date = options.date.empty() ? runs::TodayUtc() : options.date;
  DailyChoice choice;
  std::string error;
  if (!ChooseDaily(resources, date, choice, error)) {
    std::fprintf(stderr, "morrowseed daily: %s\n", error.c_str());
    return 1;
  }
  if (options.json) {
    std::printf("%s\n", DailyReportJson(date, choice).c_str());
  } else {
    for (const runs::DailyProof& p : choice.refused) {
      const std::vector<std::string> why = runs::DailyRefusals(p);
      std::printf("candidate %d refused (%s): %s\n", p.candidate, CellsText(p.level).c_str(),
                  why.empty() ? "" : why.front().c_str());
    }
    if (choice.accepted) {
      const runs::DailyProof& p = *choice.accepted;
      // Both bounds start from the first win, so wins of 70, 62 and 81 s give 62.0-81.0.
      double shortest = p.win_durations.empty() ? 0.0 : p.win_durations.front();
      double longest = shortest;
      for (const double d : p.win_durations) {
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
      }
      std::printf("morrowseed daily %s: candidate %d, look %d, %zu cells\n", date.c_str(),
                  p.candidate, p.level.SceneId, p.level.Cell.size());
      std::printf("cells: %s\n", CellsText(p.level).c_str());
      std::printf(
          "proof: the bot won %d of %d runs, the idle player %s, winning runs %.1f-%.1f s\n",
          p.bot_wins, p.bot_runs, p.idle_won ? "won" : "lost", shortest, longest);
    }
  }
  // Goes to stderr, which leaves the JSON on stdout parseable.
  if (!choice.accepted) {
    std::fprintf(stderr, "morrowseed daily: no candidate of %s proved\n", date.c_str());
    return 1;
  }
  return 0;
}
