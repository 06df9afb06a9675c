/*
 * Turns the command line into one AppOptions value and finds the resources folder. ParseAppOptions
 * reads an optional leading command word, which sets that command's defaults, then walks the
 * options from left to right, and checks the player names last because the allowed names depend on
 * the command. The first bad argument ends the parse with one line in the error text and no
 * options returned. The number helpers refuse trailing text, so a typing slip is reported instead
 * of being cut short.
 */
#include "app/app_options.h"

#include <algorithm>
#include <charconv>

#include "runs/daily_level.h"

namespace {

// Succeeds only when the number fills the whole text: "12x" stops before the end and fails, as do
// an empty text, a leading space or plus sign, and a value too large for 64 bits.
bool ParseInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// std::stof throws on text without a number and on a value out of range, and both become false
// here. It also accepts "nan" and "inf", so callers must check the range themselves. With trailing
// text, as in "0.5s", out is already written when false is returned.
bool ParseFloat(const std::string& text, float& out) {
  try {
    size_t used = 0;
    out = std::stof(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Cuts at each comma and keeps empty pieces: "bot,,idle" gives "bot", "" and "idle", and an empty
// list gives one empty string. The result therefore has at least one item, and a stray comma
// reaches the callers' own checks as a bad name.
std::vector<std::string> SplitPlayers(const std::string& list) {
  std::vector<std::string> players;
  size_t begin = 0;
  while (true) {
    const size_t comma = list.find(',', begin);
    // After the last comma the length is npos, which makes substr take the rest of the text.
    players.push_back(list.substr(begin, comma == std::string::npos ? comma : comma - begin));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return players;
}

// The defaults and limits in this text are written by hand, so a change to AppOptions or to the
// ranges in ParseAppOptions has to be repeated here.
std::string AppHelpText() {
  return R"(morrowseed - a 3D arcade runner: steer a swarm of swimmers through gates and barriers.

Usage:
  morrowseed [options]              play (in a window; headless with --headless)
  morrowseed check [options]        validate every resource the game can reach
  morrowseed sim [options]          play levels headless with the bot and print a table
  morrowseed daily [--date YYYY-MM-DD] [--json]
                                    the day's level (UTC): its cells, look and candidate,
                                    and its proof (the bot's wins, the idle player, the
                                    durations); the same date gives the same level anywhere
  morrowseed soak [options]         play many levels in one process and report crashes
                                    and memory (--levels N, --player bot|human|random,
                                    --skill S, --json)
  morrowseed --help

Options:
  --headless          run without a window or GPU, at a fixed frame time
  --frames N          stop after N display frames
  --dt S              fixed display frame time in seconds (default 0.016667). The game
                      itself always advances in steps of 1/60 s: each display frame runs
                      the whole steps its time holds (at most 1/3 s of them; the rest is
                      dropped), so every --dt plays the same game, step for step
  --seed N            seed of the random source (a run replays exactly from it)
  --resources DIR     the resources folder (default: the project's resources/)
  --data-dir DIR      where the saved progress and service logs go
                      (default: $XDG_DATA_HOME/morrowseed or ~/.local/share/morrowseed)
  --trace FILE        write one JSON object per display frame, the state after its last
                      step: frame, t (game time), state, entry, level, money, sperms, z,
                      progress, diamonds, endless, screens, online, notice; state is one
                      of None (no game), Ready (the start screen waits for a press),
                      Runing (the run), WaitWin / WaitLose (the pause before a result),
                      Win, Lose (the result screen is up)
  --input FILE        replay JSON lines of timed events, "t" in seconds of game time; each
                      applies at the first step that starts at or after its time:
                        {"t": 1.5, "type": "down", "x": 375, "y": 600}   (also "move", "up";
                         pixels, x to the right, y upward)
                        {"t": 9, "type": "click", "target": "RewardBtn"}
                        {"t": 3, "type": "network", "online": false}
  --replay CODE       play back a shared run (the code the win screen's "Share run" gives):
                      the same level, seed and input, shown as a replay; the saved
                      progress is not touched. Headless (without --frames) it ends
                      once the run's result has shown; the exit status is 3 when the
                      run did not come out as recorded
  --share-out FILE    write the code of every won run to FILE, one a line
  --daily             (headless) prove the day's level at start and offer it on the start
                      screen; the window always does
  --size WxH          screen size in pixels: headless (default 750x1334), or the
                      window's size (default 405x720)
  --offline           start without network
  --bot               let the autoplay player press, steer and click
  --hold-members N    (QA) hold the running level's swarm at N members (1-251)
  --screenshot FILE   (window) write a PNG of the last frame and exit; use with --frames
Sim options:
  --levels A-B        saved level numbers to play (default 1-30)
  --runs N            runs per level (default 10)
  --player P[,P...]   the strategies: bot, human (a person's view, reaction time and
                      finger), idle (press once, never steer), random (random presses
                      and drags); several give one table each
  --skill S[,S...]    the human player's skill from 0 to 1 (default 0.5); several give
                      one table each
  --plot FILE         write the curve (win rates, rewards, durations per level) as SVG
  --jobs N            play the levels in N processes side by side (default 1)
  --json              print JSON instead of a table
)";
}

// The command word counts only as the first argument; anywhere else it is refused as an unknown
// option. When an option is repeated, the later value replaces the earlier one.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  AppOptions o;
  size_t i = 0;
  if (!args.empty() && args[0] == "check") {
    o.command = AppOptions::Command::Check;
    o.headless = true;
    i = 1;
  } else if (!args.empty() && args[0] == "sim") {
    o.command = AppOptions::Command::Sim;
    o.headless = true;
    i = 1;
  } else if (!args.empty() && args[0] == "daily") {
    o.command = AppOptions::Command::Daily;
    o.headless = true;
    i = 1;
  } else if (!args.empty() && args[0] == "soak") {
    o.command = AppOptions::Command::Soak;
    o.headless = true;
    // Set before the options are read, so that a --levels on the command line still replaces it.
    o.levels = "1000";
    i = 1;
  }
  // Takes the argument after the current option and moves i onto it, so the loop's own ++i then
  // steps past the value. The next argument is taken whatever it looks like: in "--trace --json",
  // "--json" becomes the file name.
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return std::nullopt;
    }
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option later on the line still ends in an error
      // instead of the help.
      o.command = AppOptions::Command::Help;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--daily") {
      o.daily = true;
    } else if (a == "--hold-members") {
      auto v = value(a);
      if (!v) return std::nullopt;
      int64_t n = 0;
      // The range is tested on the 64-bit number, before the cast to int. Zero is refused because
      // hold_members uses 0 for "not held".
      if (!ParseInt(*v, n) || n < 1 || n > 251) {
        error = "--hold-members needs a number of members from 1 to 251, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.hold_members = static_cast<int>(n);
    } else if (a == "--frames" || a == "--seed" || a == "--runs" || a == "--jobs") {
      auto v = value(a);
      if (!v) return std::nullopt;
      int64_t n = 0;
      if (!ParseInt(*v, n) || n < 0) {
        error = a + " needs a whole number, not \"" + *v + "\"";
        return std::nullopt;
      }
      if (a == "--frames") o.frames = n;
      if (a == "--seed") o.seed = static_cast<uint64_t>(n);
      // Limited before the cast so that a huge number cannot overflow an int: 5000000 runs become
      // 1000000.
      if (a == "--runs") o.runs = static_cast<int>(std::min<int64_t>(n, 1000000));
      // Out-of-range counts are moved to the nearest limit without an error: 0 becomes 1 and 200
      // becomes 64.
      if (a == "--jobs") o.jobs = static_cast<int>(std::clamp<int64_t>(n, 1, 64));
    } else if (a == "--skill") {
      auto v = value(a);
      if (!v) return std::nullopt;
      // Drops the default 0.5, or the list of an earlier --skill, so that only the skills given
      // here are played.
      o.skills.clear();
      for (const std::string& item : SplitPlayers(*v)) {
        float skill = 0.0f;
        // The range test is written as a negation because every comparison with NaN is false;
        // "nan" is refused this way, where a plain "below 0 or above 1" would let it through.
        if (!ParseFloat(item, skill) || !(skill >= 0.0f && skill <= 1.0f)) {
          error = "--skill needs skills from 0 to 1, separated by commas, not \"" + *v + "\"";
          return std::nullopt;
        }
        o.skills.push_back(skill);
      }
    } else if (a == "--dt") {
      auto v = value(a);
      if (!v) return std::nullopt;
      // The negated comparison refuses NaN as well as zero and negative times. ParseFloat writes
      // straight into o.dt, which does no harm on failure since o is then discarded.
      if (!ParseFloat(*v, o.dt) || !(o.dt > 0.0f) || o.dt > 1.0f) {
        error = "--dt needs a frame time in seconds between 0 and 1, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--size") {
      auto v = value(a);
      if (!v) return std::nullopt;
      const size_t x = v->find('x');
      int64_t w = 0;
      int64_t h = 0;
      // Both sides of the first "x" must be whole numbers: "750x" fails on its empty height, and
      // "1x2x3" fails because "2x3" is not a number. The limits keep both values well inside an
      // int for the casts below.
      if (x == std::string::npos || !ParseInt(v->substr(0, x), w) ||
          !ParseInt(v->substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384) {
        error = "--size needs WxH in pixels, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      // The size alone cannot tell a request for 750x1334 from the default, so the request itself
      // is recorded.
      o.size_given = true;
    } else if (a == "--resources" || a == "--data-dir" || a == "--trace" || a == "--input" ||
               a == "--screenshot" || a == "--levels" || a == "--player" || a == "--plot" ||
               a == "--replay" || a == "--share-out" || a == "--date") {
      auto v = value(a);
      if (!v) return std::nullopt;
      if (a == "--resources") o.resources = *v;
      if (a == "--data-dir") o.data_dir = *v;
      if (a == "--trace") o.trace = *v;
      if (a == "--input") o.input = *v;
      if (a == "--screenshot") o.screenshot = *v;
      if (a == "--levels") o.levels = *v;
      if (a == "--player") o.player = *v;
      if (a == "--plot") o.plot = *v;
      if (a == "--replay") o.replay = *v;
      if (a == "--share-out") o.share_out = *v;
      if (a == "--date") {
        // The parsed day is used only as a check; the option keeps the text.
        if (!runs::ParseDailyDate(*v)) {
          error = "--date needs a day as YYYY-MM-DD, not \"" + *v + "\"";
          return std::nullopt;
        }
        o.date = *v;
      }
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
  }
  // Checked after the loop, when the command and player are final. A soak takes a single player,
  // so the whole text is compared and "bot,human" is refused; "soak --help" is no longer a soak at
  // this point.
  const bool soak = o.command == AppOptions::Command::Soak;
  if (soak && o.player != "bot" && o.player != "human" && o.player != "random") {
    error = "--player is bot, human or random";
    return std::nullopt;
  }
  if (!soak) {
    // This runs for every other command too; the default "bot" passes. A trailing comma, as in
    // "bot,", leaves an empty name, which is refused.
    for (const std::string& player : SplitPlayers(o.player)) {
      if (player != "bot" && player != "human" && player != "idle" && player != "random") {
        error = "--player is bot, human, idle or random (or several, separated by commas), not \"" +
                o.player + "\"";
        return std::nullopt;
      }
    }
  }
  return o;
}

// A folder given by option is returned as it is, without a look at the disk. Otherwise the search
// climbs from the executable's folder: for /p/build/x/app/morrowseed it tries /p/build/x/app,
// /p/build/x, /p/build and then /p, and the nearest folder holding resources/Level.json wins. The
// root folder itself is not tried. Errors go into ec, so an unreadable folder counts as no match
// and does not throw.
std::filesystem::path FindResources(const AppOptions& options, const std::filesystem::path& exe) {
  if (!options.resources.empty()) return options.resources;
  std::error_code ec;
  // build/<preset>/app/morrowseed -> the project's resources/
  for (std::filesystem::path dir = std::filesystem::absolute(exe, ec).parent_path();
       !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (std::filesystem::is_regular_file(dir / "resources" / "Level.json", ec))
      return dir / "resources";
  }
  // A relative path, so it is resolved against the working directory when it is used.
  return "resources";
}
