#pragma once
// morrowseed soak: plays many levels one after another in one process, in one world, as a
// player who never closes the game would, and measures what the levels leave behind: the
// process's resident memory and the world's live objects and components.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"

namespace engine {
class World;
}

// The memory of the process and of the world at one moment.
struct SoakSample {
  int after_level = 0;  // how many results had been reached
  size_t rss_bytes = 0;
  // Bytes the program holds on the heap (allocated and not yet freed): what a leak grows.
  // Unlike the resident set it holds neither the allocator's cached pages nor, under
  // AddressSanitizer, its quarantine of freed blocks, which fills over the first hundreds
  // of levels.
  size_t heap_bytes = 0;
  // Assets in the world's resource cache: loaded once, on first sight, and kept.
  size_t cached_assets = 0;
  size_t live_objects = 0;
  size_t live_components = 0;
  // The same counts without the current level's own tree and without the effects still
  // playing: what outlives the levels (screens, single instances, services, timers).
  size_t objects_outside_level = 0;
  size_t components_outside_level = 0;
  // Objects of the effects still playing at the scene root (each removes itself).
  size_t effect_objects = 0;
};

// The first frame of a level (its game is ready and the previous one is gone).
struct SoakLevelStart {
  int index = 0;        // 1 for the first level of the run
  int saved_level = 0;  // the saved progress as a restart would load it
  SoakSample memory;
};

struct SoakOptions {
  int levels = 100;  // results (wins and losses, retries included) to play
  uint64_t seed = 1;
  // "bot": the autoplay player; "human": a person's play at `skill` (0 to 1); "random":
  // random presses, drags and releases while a level runs, and the autoplay player's
  // answers to the result screens.
  std::string player = "bot";
  float skill = 0.5f;
  float dt = 1.0f / 60.0f;
  std::filesystem::path resources;
  // Where the progress is saved; empty: a fresh temporary folder, removed at the end.
  std::filesystem::path data_dir;
  // The first memory sample is taken at the start of the level after this one.
  int memory_mark = 100;
  // A level without a result after this much game time stops the run as stuck.
  double level_time_limit = 600.0;
  // Called at the first frame of every level.
  std::function<void(const SoakLevelStart&)> on_level_start;
};

struct SoakReport {
  std::string error;  // the run could not start (bad option, resources that do not boot)
  int levels = 0;
  int wins = 0;
  int losses = 0;
  uint64_t frames = 0;
  double game_seconds = 0.0;
  double wall_seconds = 0.0;
  // Exceptions that escaped a frame (the run stops at the first).
  int crashes = 0;
  // Failures inside lifecycle steps that the world caught and logged; the first few lines.
  int failures = 0;
  std::vector<std::string> first_failures;
  bool stuck = false;  // a level reached no result within the time limit
  int saved_level_start = 0;
  int saved_level_end = 0;
  std::optional<SoakSample> at_mark;  // at the start of the level after memory_mark
  SoakSample at_end;                  // at the start of the level after the last one
  // The heap is compared from the first level start, from the mark on, after which no new
  // asset was cached: before that, memory also grows by content met for the first time
  // (a look's music, a cell's template), which is not growth of the process. The same as
  // `at_end` when the run was still meeting new content at its end (the heap is then not
  // judged, only the counts).
  std::optional<SoakSample> heap_baseline;
  // The counts that outlive levels are the same at the mark and at the end, and the heap
  // in use grew by at most `heap_margin` of its size at `heap_baseline` (and 1 MiB). The
  // resident set is reported, not judged: it follows the allocator's caches (and, under
  // AddressSanitizer, its quarantine of freed blocks) as much as the program.
  bool MemoryFlat(double heap_margin = kHeapMargin) const;
  static constexpr double kHeapMargin = 0.05;
  bool Clean() const { return error.empty() && crashes == 0 && failures == 0 && !stuck; }
};

SoakReport RunSoak(const SoakOptions& options);
// The short form: `levels` levels with `player` on the resources folder, at 60 frames a second.
SoakReport RunSoak(int levels, uint64_t seed, const std::string& player,
                   const std::filesystem::path& resources);

// A frame hook for a careless player: while a level runs (and while it waits for its
// result) the pointer presses, drags, taps and lets go at random, from a generator of its
// own seeded with `seed`; at any other moment (the start screen, the result screens) it
// hands the frame to `between_levels`, the autoplay bot's hook, so that levels keep coming.
std::function<void(engine::World&)> MakeRandomInputHook(
    uint64_t seed, std::function<void(engine::World&)> between_levels);

// The bytes the program has allocated and not freed (0 where the allocator cannot say).
size_t HeapBytesInUse();
// The process's resident set size in bytes (0 where /proc/self/statm cannot be read).
size_t ResidentSetBytes();

// The report as text lines and as one JSON object.
std::string SoakReportText(const SoakOptions& options, const SoakReport& report);
std::string SoakReportJson(const SoakOptions& options, const SoakReport& report);

// `morrowseed soak`: --levels N (a count), --player bot|human|random, --skill S, --seed, --dt,
// --data-dir,
// --json. Exit status 0 when the run was clean and its memory flat, 1 when it could not
// start, 3 when it crashed, stuck or logged failures, 4 when its memory grew.
int RunSoakCommand(const AppOptions& options, const std::filesystem::path& resources);
