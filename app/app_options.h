#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command line of the morrowseed executable.
struct AppOptions {
  enum class Command { Play, Check, Sim, Soak, Daily, Help };
  Command command = Command::Play;
  bool headless = false;
  std::optional<int64_t> frames;  // stop after this many frames
  float dt = 1.0f / 60.0f;        // fixed display frame time (headless); the window uses real time
  uint64_t seed = 1;
  std::filesystem::path resources;   // empty: found next to the executable or the sources
  std::filesystem::path data_dir;    // empty: the user's data folder
  std::filesystem::path trace;       // one JSON object per frame
  std::filesystem::path input;       // timed input events to replay
  std::string replay;                // a shared run's code to play back
  std::filesystem::path share_out;   // the code of each won run, one a line
  std::string date;                  // daily: YYYY-MM-DD (UTC); empty: today
  bool daily = false;                // headless: prove and offer the day's level
  std::filesystem::path screenshot;  // desktop: PNG of the last frame
  int width = 750;
  int height = 1334;
  bool size_given = false;  // --size: also the window's size
  bool offline = false;
  bool bot = false;
  // QA: while a level runs, its swarm is put back to this many members before every step
  // (0: the game's own rules).
  int hold_members = 0;
  // sim: bot, human, idle or random, or several separated by commas; soak: bot, human or random
  std::string player = "bot";
  std::string levels = "1-30";
  int runs = 10;
  bool json = false;
  std::filesystem::path plot;  // sim: the curve as an SVG picture
  int jobs = 1;                // sim: processes that play levels side by side
  // The human player's skills, each from 0 to 1 (sim: one table per skill).
  std::vector<float> skills{0.5f};
};

// The players of a comma-separated --player list, in order (an empty name stays empty).
std::vector<std::string> SplitPlayers(const std::string& list);

// Parses argv; on an error returns nullopt and sets `error` to one line.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);
std::string AppHelpText();
// The resources folder: the option, else "resources" beside the executable's build tree
// or the working directory.
std::filesystem::path FindResources(const AppOptions& options, const std::filesystem::path& exe);
