// morrowseed sim: plays saved levels headless, each run in a world of its own with its own
// seed, and prints per level how often the player won and what the runs ended with.
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/platform/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/runtime/runtime.h"
#include "engine/services/service_clients.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/user.h"
#include "services/project.h"
#include "swarm/shoal_sperm.h"
#include "tools/bot.h"
#include "tools/commands.h"
#include "tools/human_player.h"
#include "tools/sim_plot.h"
#include "tools/soak_tool.h"

namespace {

// A run that has not ended after this much game time counts as unfinished (and lost).
constexpr double kRunTimeLimit = 300.0;

// The defaults are what a run keeps when the time limit cuts it off: not finished, not won, no
// reward and a duration of 0. Only the swarm may already be set, if the level stopped running
// before the limit.
struct RunResult {
  bool won = false;
  bool finished = false;
  int swarm = 0;  // members when the run ended (left the running state)
  int diamonds = 0;
  int endless = 0;        // the last endless marker passed
  int reward = 0;         // the base reward the win screen pays: (diamonds + level) × endless
  double duration = 0.0;  // from the start press to the result screen
};

struct LevelSummary {
  int level = 0;
  // The ID of the level table's entry that was played for this saved level, 0 if none was chosen.
  int entry = 0;
  std::vector<RunResult> runs;
};

// A plain array without names, so the order here must match the indices in RunFromJson. The pair
// carries results from a child process to its parent.
nlohmann::json RunJson(const RunResult& r) {
  return {r.won, r.finished, r.swarm, r.diamonds, r.endless, r.reward, r.duration};
}

RunResult RunFromJson(const nlohmann::json& j) {
  RunResult r;
  r.won = j.at(0).get<bool>();
  r.finished = j.at(1).get<bool>();
  r.swarm = j.at(2).get<int>();
  r.diamonds = j.at(3).get<int>();
  r.endless = j.at(4).get<int>();
  r.reward = j.at(5).get<int>();
  r.duration = j.at(6).get<double>();
  return r;
}

bool ParseWhole(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit, so the end has to be checked as
  // well: "12x" reads 12 but is refused. A number too large for an int is reported through ec.
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "A-B" or "A": saved level numbers from A to B.
bool ParseLevels(const std::string& text, int& first, int& last) {
  // "3-8" gives 3 and 8. A leading dash, as in "-3", leaves an empty first part, which ParseWhole
  // refuses.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParseWhole(text, first)) return false;
    last = first;
  } else if (!ParseWhole(text.substr(0, dash), first) || !ParseWhole(text.substr(dash + 1), last)) {
    return false;
  }
  // At most 10000 levels: "1-10000" passes with a difference of 9999. The first two tests come
  // before the subtraction, so it cannot overflow.
  return first >= 1 && last >= first && last - first < 10000;
}

std::string SaveKey() {
  return Project::Instance()->Setting.GameName + "_SAVE_DATA";
}

// Boots a world of its own whose saved progress is level `level` with no money, and plays
// the level with `player` until its result screen shows.
// One player of the tables: a strategy, and the skill of the human one.
struct SimPlayer {
  std::string name;  // as the tables and the plot show it
  // "human", "random" and "bot" are told apart in PlayOnce; any other text gets the bot's hook
  // with steering off, an idle player.
  std::string strategy;
  // Read only for the "human" strategy.
  float skill = 0.5f;
};

// Boots a fresh app, replaces its saved progress, installs the player as a frame hook and steps
// frames until a result screen or the time limit. An empty return means that Boot failed, with
// `error` passed to it; a run that reaches the limit still returns a result. The seed goes to the
// game as well as to the human or random player, so one number sets up the whole run.
std::optional<RunResult> PlayOnce(const AppOptions& options, const SimPlayer& player,
                                  const std::filesystem::path& resources,
                                  const std::filesystem::path& data_dir, int level, uint64_t seed,
                                  int& entry, std::string& error) {
  AppOptions run = options;
  run.command = AppOptions::Command::Play;
  run.headless = true;
  run.frames.reset();
  run.trace.clear();
  run.input.clear();
  run.seed = seed;
  run.data_dir = data_dir;
  // The player is installed through SetFrameHook below, so the bot option is switched off in this
  // copy.
  run.bot = false;
  GameApp app(run);
  if (!app.Boot(resources, error)) return std::nullopt;
  engine::World& world = app.World();
  // The progress lives in memory only: runs never touch a saved game.
  auto store = std::make_unique<engine::MemoryPreferenceStore>();
  // Filled before it is handed over, because the move leaves `store` empty.
  store->SetString(SaveKey(), "{\"money\":0,\"level\":" + std::to_string(level) + "}");
  engine::Runtime::Of(world).SetPreferences(std::move(store));
  engine::ServiceClients::Of(world).SetDataDir({});
  // The store was exchanged after Boot, so a User that already exists has to load again to take up
  // the level written above.
  if (User::HasInstance()) User::Instance().load();
  BotOptions bot;
  bot.steer = player.strategy == "bot";
  // The result screen must stay up for the loop below to read the outcome from it.
  bot.answer_results = false;
  if (player.strategy == "human") {
    app.SetFrameHook(MakeHumanHook(player.skill, seed));
  } else if (player.strategy == "random") {
    // Random presses and drags while the level runs; the bot only presses to start it.
    app.SetFrameHook(MakeRandomInputHook(seed, MakeBotHook(bot)));
  } else {
    app.SetFrameHook(MakeBotHook(bot));
  }

  RunResult result;
  std::optional<double> started;
  bool ended = false;
  // The limit is held against the world's clock, so the time before the start press counts towards
  // it too.
  while (world.Time() < kRunTimeLimit) {
    app.Frame(run.dt);
    Game* game = Game::Instance();
    // No game yet: the frame above has already run, so the loop goes on to the next one.
    if (game == nullptr) continue;
    const Game::State state = game->GameState();
    if (!started && state == Game::State::Runing) started = world.Time();
    // The members are counted on the first frame out of the running state, which may come before
    // the result screen. `ended` keeps later frames from overwriting that count.
    if (started && !ended && state != Game::State::Runing) {
      ended = true;
      const ShoalSperm* shoal = game->GetShoalSperm();
      result.swarm = shoal != nullptr ? shoal->SpermCount() : 0;
    }
    if (state == Game::State::Win || state == Game::State::Lose) {
      result.finished = true;
      result.won = state == Game::State::Win;
      result.diamonds = game->RunTimeData().Diamonds;
      result.endless = game->RunTimeData().EndLessPos;
      // With 12 diamonds on saved level 3 and endless marker 4, a win pays (12 + 3) * 4 = 60. The
      // factor is the saved level, not the entry's ID.
      result.reward = result.won ? (result.diamonds + level) * result.endless : 0;
      // If no running frame was seen before the result, the time is taken from the clock's zero.
      result.duration = world.Time() - started.value_or(0.0);
      break;
    }
  }
  // The same choice for the saved level gives the entry to report; a negative index means that
  // there is none.
  const int index = Game::ChooseLevel(LevelConfig::Instance(), level);
  entry = index >= 0 ? LevelConfig::Instance().Level[static_cast<size_t>(index)].ID : 0;
  return result;
}

double Mean(const std::vector<RunResult>& runs, double (*field)(const RunResult&)) {
  // Avoids dividing by zero; a level without wins therefore reports a win duration of 0.
  if (runs.empty()) return 0.0;
  double sum = 0.0;
  for (const RunResult& r : runs) sum += field(r);
  return sum / static_cast<double>(runs.size());
}

// The one place where runs become figures: the table, the JSON output and the plot all read this
// object, so they agree with each other. Unfinished runs stay in the general means, where they add
// a duration of 0.
nlohmann::ordered_json SummaryJson(const LevelSummary& s) {
  const auto& runs = s.runs;
  const auto wins =
      std::count_if(runs.begin(), runs.end(), [](const RunResult& r) { return r.won; });
  const auto unfinished =
      std::count_if(runs.begin(), runs.end(), [](const RunResult& r) { return !r.finished; });
  // Starts from a real run; starting from 0 would pin the minimum at 0.
  double shortest = runs.empty() ? 0.0 : runs.front().duration;
  double longest = shortest;
  for (const RunResult& r : runs) {
    shortest = std::min(shortest, r.duration);
    longest = std::max(longest, r.duration);
  }
  nlohmann::ordered_json j;
  j["level"] = s.level;
  j["entry"] = s.entry;
  j["runs"] = runs.size();
  j["wins"] = wins;
  j["win_rate"] = runs.empty() ? 0.0 : static_cast<double>(wins) / static_cast<double>(runs.size());
  j["swarm"] = Mean(runs, [](const RunResult& r) { return static_cast<double>(r.swarm); });
  j["diamonds"] = Mean(runs, [](const RunResult& r) { return static_cast<double>(r.diamonds); });
  j["endless"] = Mean(runs, [](const RunResult& r) { return static_cast<double>(r.endless); });
  j["reward"] = Mean(runs, [](const RunResult& r) { return static_cast<double>(r.reward); });
  j["duration"] = Mean(runs, [](const RunResult& r) { return r.duration; });
  // A separate list makes the mean divide by the wins alone: with wins of 30 s and 50 s and a loss
  // of 10 s, `duration` is 30 and `win_duration` is 40.
  std::vector<RunResult> won;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(won),
               [](const RunResult& r) { return r.won; });
  j["win_duration"] = Mean(won, [](const RunResult& r) { return r.duration; });
  double won_shortest = won.empty() ? 0.0 : won.front().duration;
  double won_longest = won_shortest;
  for (const RunResult& r : won) {
    won_shortest = std::min(won_shortest, r.duration);
    won_longest = std::max(won_longest, r.duration);
  }
  j["win_duration_min"] = won_shortest;
  j["win_duration_max"] = won_longest;
  j["duration_min"] = shortest;
  j["duration_max"] = longest;
  j["unfinished"] = unfinished;
  return j;
}

void PrintTable(const AppOptions& options, const SimPlayer& player,
                const std::vector<LevelSummary>& levels) {
  std::printf("morrowseed sim: player %s, %d runs per level, seeds %llu + run\n",
              player.name.c_str(), options.runs, static_cast<unsigned long long>(options.seed));
  std::printf(
      "level entry   wins  win%%  swarm diamonds endless  reward  duration s (min-max)  won s "
      "(min-max)\n");
  bool any_unfinished = false;
  for (const LevelSummary& s : levels) {
    // The object is const, and reading a const object with [] requires the key to exist, so the
    // names used below must stay the same as those in SummaryJson.
    const nlohmann::ordered_json j = SummaryJson(s);
    std::printf(
        "%5d %5d %3d/%-3d %4.0f%% %6.1f %8.1f %7.1f %7.1f  %5.1f (%.1f-%.1f)  %5.1f "
        "(%.1f-%.1f)%s\n",
        s.level, s.entry, j["wins"].get<int>(), j["runs"].get<int>(),
        100.0 * j["win_rate"].get<double>(), j["swarm"].get<double>(), j["diamonds"].get<double>(),
        j["endless"].get<double>(), j["reward"].get<double>(), j["duration"].get<double>(),
        j["duration_min"].get<double>(), j["duration_max"].get<double>(),
        j["win_duration"].get<double>(), j["win_duration_min"].get<double>(),
        j["win_duration_max"].get<double>(), j["unfinished"].get<int>() > 0 ? " *" : "");
    any_unfinished = any_unfinished || j["unfinished"].get<int>() > 0;
  }
  if (any_unfinished) {
    std::printf("* some runs had not ended after %.0f s of game time (counted as lost)\n",
                kRunTimeLimit);
  }
}

// Plays every run of `levels` with `player`; false with `error` set when a run cannot boot.
bool PlayLevels(const AppOptions& options, const SimPlayer& player,
                const std::filesystem::path& resources, const std::filesystem::path& data_dir,
                std::vector<LevelSummary>& levels, std::string& error) {
  engine::ScopedLogCapture quiet;  // the game's own log lines are not the tool's output
  for (LevelSummary& summary : levels) {
    for (int run = 0; run < options.runs; ++run) {
      // Depends on the run's number only: with seed 7 and three runs, each level and each player
      // gets 7, 8 and 9. Players thus meet the same seeds, and dividing the levels among processes
      // does not change them.
      const uint64_t seed = options.seed + static_cast<uint64_t>(run);
      std::optional<RunResult> result =
          PlayOnce(options, player, resources, data_dir, summary.level, seed, summary.entry, error);
      // Drops the captured lines after each run, so they do not pile up over a long series.
      quiet.Clear();
      if (!result) return false;
      summary.runs.push_back(*result);
    }
  }
  return true;
}

// The same as PlayLevels in `jobs` child processes, each playing every jobs-th level and
// sending its results back as one JSON document. Falls back to one process when the
// system cannot fork.
bool PlayLevelsInJobs(const AppOptions& options, const SimPlayer& player,
                      const std::filesystem::path& resources, const std::filesystem::path& data_dir,
                      std::vector<LevelSummary>& levels, std::string& error) {
  // Never more processes than levels, so each child has at least one to play.
  const int jobs = std::min<int>(options.jobs, static_cast<int>(levels.size()));
  if (jobs <= 1) return PlayLevels(options, player, resources, data_dir, levels, error);
  struct Child {
    pid_t pid = -1;
    FILE* from = nullptr;
  };
  std::vector<Child> children;
  for (int job = 0; job < jobs; ++job) {
    int fds[2];
    if (::pipe(fds) != 0) break;
    // Pending output would otherwise be copied into the child with the stdio buffers and could be
    // written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      break;
    }
    if (pid == 0) {
      ::close(fds[0]);
      std::vector<LevelSummary> mine;
      // Deals the levels out like cards: with three jobs, levels 1 to 7 become 1, 4, 7 and 2, 5
      // and 3, 6. Long ranges are shared evenly without the children having to talk to each other.
      for (size_t i = static_cast<size_t>(job); i < levels.size(); i += static_cast<size_t>(jobs))
        mine.push_back(levels[i]);
      std::string child_error;
      nlohmann::json out = nlohmann::json::object();
      // A folder per child, so that removing it at the end does not take a sibling's files away.
      const std::filesystem::path dir = data_dir.string() + "-" + std::to_string(job);
      if (PlayLevels(options, player, resources, dir, mine, child_error)) {
        for (const LevelSummary& s : mine) {
          nlohmann::json runs = nlohmann::json::array();
          for (const RunResult& r : s.runs) runs.push_back(RunJson(r));
          // Keyed by level number, so the parent can put the results in place whichever child they
          // come from. The "error" key below cannot clash with a number.
          out[std::to_string(s.level)] = {{"entry", s.entry}, {"runs", runs}};
        }
      } else {
        out = {{"error", child_error}};
      }
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      const std::string text = out.dump();
      size_t written = 0;
      // A pipe may take only part of the text at a time, so the rest is offered again from where
      // the last write stopped.
      while (written < text.size()) {
        const ssize_t n = ::write(fds[1], text.data() + written, text.size() - written);
        // The text is then cut short; the parent fails to parse it and reports a process without
        // results.
        if (n <= 0) break;
        written += static_cast<size_t>(n);
      }
      ::close(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has just closed its own write end. While that stayed open, reading this pipe
    // would never come to an end.
    children.push_back(Child{pid, ::fdopen(fds[0], "r")});
  }
  // Playing everything here is possible only when no child started. If some did, the levels dealt
  // to the absent ones would have no results, so that case becomes an error, though the running
  // children are still read and waited for.
  if (children.empty()) return PlayLevels(options, player, resources, data_dir, levels, error);
  bool ok = static_cast<int>(children.size()) == jobs;
  if (!ok) error = "could not start " + std::to_string(jobs) + " processes";
  for (Child& child : children) {
    std::string text;
    char buffer[65536];
    size_t n = 0;
    // Reads up to the end of the pipe before waiting for the child: a child with more text than
    // the pipe holds cannot exit until someone reads it, so waiting first could block both.
    while (child.from != nullptr && (n = std::fread(buffer, 1, sizeof buffer, child.from)) > 0)
      text.append(buffer, n);
    if (child.from != nullptr) std::fclose(child.from);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // With exceptions off, broken or empty text gives a discarded value, which is not an object
    // and is caught below.
    const nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
    if (!in.is_object()) {
      ok = false;
      error = "a sim process ended without its results";
      // Goes on to the next child rather than returning, so the remaining ones are still waited
      // for.
      continue;
    }
    if (in.contains("error")) {
      ok = false;
      error = in["error"].get<std::string>();
      continue;
    }
    // Walks the parent's own list, so the levels stay in ascending order however they were dealt
    // out.
    for (LevelSummary& s : levels) {
      const auto found = in.find(std::to_string(s.level));
      if (found == in.end()) continue;
      s.entry = found->at("entry").get<int>();
      for (const nlohmann::json& r : found->at("runs")) s.runs.push_back(RunFromJson(r));
    }
  }
  return ok;
}

SimCurve CurveOf(const SimPlayer& player, const std::vector<LevelSummary>& levels) {
  SimCurve curve;
  curve.player = player.name;
  for (const LevelSummary& s : levels) {
    const nlohmann::ordered_json j = SummaryJson(s);
    curve.points.push_back(SimCurvePoint{s.level, j["win_rate"].get<double>(),
                                         j["reward"].get<double>(),
                                         j["win_duration"].get<double>()});
  }
  return curve;
}

}  // namespace

int RunSim(const AppOptions& options, const std::filesystem::path& resources) {
  int first = 0;
  int last = 0;
  if (!ParseLevels(options.levels, first, last)) {
    std::fprintf(
        stderr,
        "morrowseed sim: --levels needs A-B or A (saved level numbers from 1), not \"%s\"\n",
        options.levels.c_str());
    return 2;
  }
  if (options.runs < 1) {
    std::fprintf(stderr, "morrowseed sim: --runs needs at least 1\n");
    return 2;
  }
  // The default clients and the file store want a folder; the runs' progress stays in memory.
  std::error_code ec;
  // The process number keeps two sims running at the same time out of each other's folder.
  const std::filesystem::path data_dir =
      std::filesystem::temp_directory_path(ec) / ("morrowseed-sim-" + std::to_string(::getpid()));
  // The human player plays once per skill.
  std::vector<SimPlayer> players;
  for (const std::string& strategy : SplitPlayers(options.player)) {
    if (strategy != "human") {
      players.push_back(SimPlayer{strategy, strategy});
      continue;
    }
    for (float skill : options.skills) {
      char name[32];
      // Skills 0.3 and 0.8 give "human 0.3" and "human 0.8"; with a single skill the name is plain
      // "human". These names become keys in the JSON output and labels in the plot.
      std::snprintf(name, sizeof name, "human %.2g", static_cast<double>(skill));
      players.push_back(SimPlayer{options.skills.size() == 1 ? "human" : name, strategy, skill});
    }
  }
  std::vector<std::vector<LevelSummary>> results;
  for (const SimPlayer& player : players) {
    std::vector<LevelSummary> levels;
    for (int level = first; level <= last; ++level) levels.push_back(LevelSummary{level, 0, {}});
    std::string error;
    const bool ok = PlayLevelsInJobs(options, player, resources, data_dir, levels, error);
    // Before the check, so the folder also goes away when a run failed.
    std::filesystem::remove_all(data_dir, ec);
    // Nothing has been printed to standard output yet, so a failure leaves no partial table there.
    if (!ok) {
      std::fprintf(stderr, "morrowseed sim: %s\n", error.c_str());
      return 1;
    }
    results.push_back(std::move(levels));
  }
  if (options.json) {
    auto table = [](const std::vector<LevelSummary>& levels) {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      for (const LevelSummary& s : levels) out.push_back(SummaryJson(s));
      return out;
    };
    // One player: the table itself; several: one table per player.
    nlohmann::ordered_json out;
    if (players.size() == 1) {
      out = table(results.front());
    } else {
      // The ordered JSON type keeps the players in the order in which they were listed.
      for (size_t p = 0; p < players.size(); ++p) out[players[p].name] = table(results[p]);
    }
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    for (size_t p = 0; p < players.size(); ++p) PrintTable(options, players[p], results[p]);
  }
  if (!options.plot.empty()) {
    std::vector<SimCurve> curves;
    for (size_t p = 0; p < players.size(); ++p) curves.push_back(CurveOf(players[p], results[p]));
    std::ofstream out(options.plot, std::ios::binary | std::ios::trunc);
    out << SimCurveSvg(curves);
    // A file that could not be opened fails here as well as one that could not be written. The
    // results are already printed by then; only the exit code tells of the lost plot, along with
    // the message.
    if (!out.flush()) {
      std::fprintf(stderr, "morrowseed sim: cannot write the plot to %s\n",
                   options.plot.string().c_str());
      return 1;
    }
  }
  return 0;
}
