// morrowseed soak: many levels in one process, one world, and what they leave behind.
#include "tools/soak_tool.h"

#include <unistd.h>

// Which allocator answers "how much is in use": AddressSanitizer's own when it replaces
// malloc (gcc and clang say so differently), glibc's otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define MS_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_SOAK_ASAN 1
#endif
#endif
#ifndef MS_SOAK_ASAN
#define MS_SOAK_ASAN 0
#endif
#if MS_SOAK_ASAN
// The sanitizer runtime's own count (gcc ships the runtime but not clang's header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "effects/effect.h"
#include "effects/effect_pool.h"
#include "engine/platform/log.h"
#include "engine/platform/preference_store.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "game/game_data.h"
#include "services/project.h"
#include "tools/bot.h"
#include "tools/human_player.h"

namespace {

// Caps only the stored lines: a run with 200 caught failures still counts 200 but keeps the first
// 5.
constexpr size_t kFailuresKept = 5;
constexpr std::string_view kFailurePrefix = "failure in ";
// Serves both as the unit of printed sizes and as the smallest heap growth that MemoryFlat
// tolerates.
constexpr double kMiB = 1024.0 * 1024.0;

// Swallows the game's own log lines (one or two per level would drown the report) and
// counts the failures that the world caught inside lifecycle steps, keeping the first.
class FailureCountingSink final : public engine::LogSink {
 public:
  // Installing the sink hands back the one it replaces, which the destructor puts back, so sinks
  // of this kind must end in the reverse order of their creation.
  FailureCountingSink() : previous_(engine::SetLogSink(this)) {}
  ~FailureCountingSink() override { engine::SetLogSink(previous_); }
  // A copy would restore the previous sink when it died, while the original was still meant to be
  // listening.
  FailureCountingSink(const FailureCountingSink&) = delete;
  FailureCountingSink& operator=(const FailureCountingSink&) = delete;

  void Write(std::string_view line) override {
    // substr clamps its length, so a line shorter than the prefix simply compares unequal and is
    // dropped.
    if (line.substr(0, kFailurePrefix.size()) != kFailurePrefix) return;
    ++count_;
    if (first_.size() < kFailuresKept) first_.emplace_back(line);
  }
  int Count() const { return count_; }
  const std::vector<std::string>& First() const { return first_; }

 private:
  engine::LogSink* previous_ = nullptr;
  int count_ = 0;
  std::vector<std::string> first_;
};

// A temporary data folder of the run's own, removed with everything in it at the end.
class TemporaryDataDir {
 public:
  // Only builds the name and clears leftovers under it; the folder itself is not created here. The
  // process id separates runs going on at once, the serial separates several runs within one
  // process.
  TemporaryDataDir() {
    std::error_code ec;
    path_ = std::filesystem::temp_directory_path(ec) /
            ("morrowseed-soak-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_));
    std::filesystem::remove_all(path_, ec);
  }
  ~TemporaryDataDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Two owners of one path would mean the first to go deletes the folder under the other.
  TemporaryDataDir(const TemporaryDataDir&) = delete;
  TemporaryDataDir& operator=(const TemporaryDataDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  static inline int serial_ = 0;
  std::filesystem::path path_;
};

// Adds to the caller's totals instead of resetting them, so several trees can be summed into one
// pair of counters; start them at zero. Every object in the tree counts, but a component only
// while it is alive.
void CountTree(const engine::SceneObject& object, size_t& objects, size_t& components) {
  ++objects;
  for (const engine::Component* c : object.Components()) {
    if (c->IsAlive()) ++components;
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) CountTree(*object.Child(i), objects, components);
}

// Effects are placed at the scene root under their template's name and remove themselves
// after their lifetime: transient, counted apart from what outlives the levels. So is the
// pool of effect copies built ahead, whose size follows how many played at once.
bool IsEffectRoot(const engine::SceneObject& root) {
  if (root.GetComponent<EffectPool>() != nullptr) return true;
  // Built on the first call and reused, since this runs for every root at every sample. The loop
  // walks the enum by number from effect_diamond through effcet_bubble, both included, so an
  // effect type placed outside that range would be counted as left behind by the levels.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int32_t t = static_cast<int32_t>(Effect::Types::effect_diamond);
         t <= static_cast<int32_t>(Effect::Types::effcet_bubble); ++t) {
      all.push_back(Effect::Name(static_cast<Effect::Types>(t)));
    }
    return all;
  }();
  return std::find(names.begin(), names.end(), root.Name()) != names.end();
}

// Splits the world's live totals into the current level, the effects and the remainder. The
// remainder is what should stay equal from level to level, however big the current level is or
// however many effects are playing.
SoakSample Sample(engine::World& world, int after_level) {
  SoakSample s;
  s.after_level = after_level;
  s.rss_bytes = ResidentSetBytes();
  s.heap_bytes = HeapBytesInUse();
  s.cached_assets = engine::Resources::Of(world).CachedCount();
  s.live_objects = world.LiveObjectCount();
  s.live_components = world.LiveComponentCount();
  size_t apart_objects = 0;
  size_t apart_components = 0;
  // With no game there is no level tree to set apart, and its objects add nothing.
  if (const Game* game = Game::Instance()) {
    CountTree(game->Owner(), apart_objects, apart_components);
  }
  for (const engine::SceneObject* root : world.Roots()) {
    if (!IsEffectRoot(*root)) continue;
    // Effect objects get a total of their own for the report, while effect components go straight
    // into the sum set apart.
    CountTree(*root, s.effect_objects, apart_components);
  }
  apart_objects += s.effect_objects;
  // The min keeps the unsigned subtraction from wrapping: 100 live with 30 apart gives 70, and 10
  // live with 12 apart gives 0 instead of a huge number.
  s.objects_outside_level = s.live_objects - std::min(s.live_objects, apart_objects);
  s.components_outside_level = s.live_components - std::min(s.live_components, apart_components);
  return s;
}

// The saved level as a restart would load it: the record in the preference store, or the
// first level when nothing readable is stored.
int SavedLevel(engine::World& world) {
  const std::shared_ptr<const Project> project = Project::Instance();
  if (project == nullptr) return GameData{}.level;
  const std::optional<std::string> text =
      engine::Runtime::Of(world).Preferences().Get(project->Setting.GameName + "_SAVE_DATA");
  if (!text) return GameData{}.level;
  // The false turns parse exceptions off: malformed text yields a discarded value, which is not an
  // object and so falls through to the first level below.
  const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
  if (!record.is_object() || !record.contains("level") || !record["level"].is_number_integer()) {
    return GameData{}.level;
  }
  return record["level"].get<int>();
}

bool IsResult(Game::State state) {
  return state == Game::State::Win || state == Game::State::Lose;
}

// The two waiting states count as running, so the random pointer keeps playing until the result
// itself is reached.
bool LevelIsRunning(Game::State state) {
  return state == Game::State::Runing || state == Game::State::WaitWin ||
         state == Game::State::WaitLose;
}

// The careless player's pointer: presses at a random place, drags toward random places at
// up to a quick finger's speed, taps (a press and a release within one frame) and lets go.
class RandomPointer {
 public:
  explicit RandomPointer(uint64_t seed) : rng_(seed) {}

  // Meant to be called once a frame, as every probability here is per frame. With the pointer up
  // it may tap or press; with it down it may let go, or else moves toward the goal.
  void Step(engine::World& world) {
    engine::PointerInput& pointer = engine::PointerInput::Of(world);
    const engine::Vec2 screen = pointer.ScreenSize();
    if (!pointer.Pressed()) {
      // The press is drawn only when the tap was not, so its real chance is 0.99 * 0.06, about
      // 5.9% a frame.
      if (Chance(0.01)) {
        const engine::Vec2 at = AnyPlace(screen);
        // Both calls fall in the same frame, so the game has to notice a press that is already
        // over when it next looks.
        pointer.SetPointer(at, true);
        pointer.SetPointer(at, false);
      } else if (Chance(0.06)) {
        pointer.SetPointer(AnyPlace(screen), true);
        goal_ = AnyPlace(screen);
      }
      return;
    }
    // At 2% a frame a drag lasts 50 frames on average.
    if (Chance(0.02)) {
      pointer.SetPointer(pointer.Position(), false);
      return;
    }
    if (Chance(0.04)) goal_ = AnyPlace(screen);
    const float speed = Uniform(0.0f, 4000.0f);  // pixels per second
    const engine::Vec2 to_goal = goal_ - pointer.Position();
    const float distance = glm::length(to_goal);
    // The speed is drawn anew each frame. At 2000 pixels per second and a frame of 0.02 s the
    // pointer may move 40 pixels.
    const float step = speed * world.FrameTime();
    // Landing on the goal when it is within reach avoids overshooting, and also covers a distance
    // of zero, which would otherwise be divided by.
    const engine::Vec2 next =
        distance <= step ? goal_ : pointer.Position() + to_goal * (step / distance);
    pointer.SetPointer(next, true);
  }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  engine::Vec2 AnyPlace(engine::Vec2 screen) {
    return engine::Vec2(Uniform(0.0f, screen.x), Uniform(0.0f, screen.y));
  }

  // Every choice draws from this one generator, so the seed fixes the whole sequence; adding or
  // reordering a draw changes all that follow for the same seed.
  std::mt19937_64 rng_;
  engine::Vec2 goal_{0.0f};
};

// Accepts a whole decimal number of at least 1. "12x" fails because parsing stops before the end,
// " 12" and "+12" because from_chars skips neither spaces nor a plus, and a number too big for int
// by its error code. For "0" the result is false although out has been written.
bool ParseCount(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && out >= 1;
}

// One decimal is kept: 1572864 bytes gives "1.5 MiB".
std::string Mib(size_t bytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f MiB", static_cast<double>(bytes) / kMiB);
  return buffer;
}

std::string SampleText(const SoakSample& s) {
  return "heap " + Mib(s.heap_bytes) + ", RSS " + Mib(s.rss_bytes) + ", live objects " +
         std::to_string(s.live_objects) + ", components " + std::to_string(s.live_components) +
         " (outside the level " + std::to_string(s.objects_outside_level) + " / " +
         std::to_string(s.components_outside_level) + ", effects playing " +
         std::to_string(s.effect_objects) + ")";
}

// The ordered variant writes keys in the order they are added here, not alphabetically.
nlohmann::ordered_json SampleJson(const SoakSample& s) {
  nlohmann::ordered_json j;
  j["after_level"] = s.after_level;
  j["rss_bytes"] = s.rss_bytes;
  j["live_objects"] = s.live_objects;
  j["live_components"] = s.live_components;
  j["objects_outside_level"] = s.objects_outside_level;
  j["components_outside_level"] = s.components_outside_level;
  j["effect_objects"] = s.effect_objects;
  j["heap_bytes"] = s.heap_bytes;
  j["cached_assets"] = s.cached_assets;
  return j;
}

}  // namespace

// The first two fields of statm are the total and the resident size, both in pages, hence the
// multiplication: 5000 pages of 4096 bytes are 20480000 bytes. Returns 0 where the file can't be
// read.
size_t ResidentSetBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total_pages = 0;
  size_t resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  return resident_pages * static_cast<size_t>(page > 0 ? page : 4096);
}

size_t HeapBytesInUse() {
#if MS_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks in use, plus blocks mapped on their own
#else
  // With 0 in every sample, the heap part of MemoryFlat holds by itself and only the object and
  // component counts decide.
  return 0;
#endif
}

// False without a mark, as there is nothing to compare with. Objects and components outside the
// level must equal those at the mark exactly, fewer being as much a mismatch as more. The heap is
// compared with the later baseline if there is one, and only growth counts against it.
bool SoakReport::MemoryFlat(double heap_margin) const {
  if (!at_mark) return false;
  const SoakSample& a = *at_mark;
  const SoakSample& base = heap_baseline ? *heap_baseline : a;
  // The margin has a floor of 1 MiB so that small heaps aren't judged on noise. With a margin of
  // 0.02, a base of 20 MiB would allow 0.4 MiB and gets 1, while a base of 100 MiB gets 2.
  const double allowed = std::max(heap_margin * static_cast<double>(base.heap_bytes), kMiB);
  return at_end.objects_outside_level == a.objects_outside_level &&
         at_end.components_outside_level == a.components_outside_level &&
         static_cast<double>(at_end.heap_bytes) <= static_cast<double>(base.heap_bytes) + allowed;
}

std::function<void(engine::World&)> MakeRandomInputHook(
    uint64_t seed, std::function<void(engine::World&)> between_levels) {
  // std::function copies its callable, so the pointer sits behind a shared_ptr: all copies of the
  // hook then go on with one random sequence and one drag.
  auto pointer = std::make_shared<RandomPointer>(seed);
  return [pointer, between_levels = std::move(between_levels)](engine::World& world) {
    const Game* game = Game::Instance();
    if (game != nullptr && LevelIsRunning(game->GameState())) {
      pointer->Step(world);
    } else if (between_levels) {
      between_levels(world);
    }
  };
}

// Runs frames until the level after the last requested one has started, a frame throws, or a level
// exceeds its time limit. Bad options and a failed boot return early with report.error set and
// nothing measured.
SoakReport RunSoak(const SoakOptions& options) {
  SoakReport report;
  if (options.player != "bot" && options.player != "human" && options.player != "random") {
    report.error = "the soak player is bot, human or random, not \"" + options.player + "\"";
    return report;
  }
  // Written as a negated comparison so that NaN is refused too.
  if (options.levels < 1 || !(options.dt > 0.0f)) {
    report.error = "a soak needs at least one level and a positive frame time";
    return report;
  }
  // The sink and the folder are declared before the app so that they are destroyed after it: log
  // lines from its shutdown still land in the sink, and the folder stays until the app is gone.
  FailureCountingSink log;
  TemporaryDataDir temporary;
  AppOptions app_options;
  app_options.headless = true;
  app_options.dt = options.dt;
  app_options.seed = options.seed;
  app_options.data_dir = options.data_dir.empty() ? temporary.Path() : options.data_dir;
  GameApp app(app_options);
  if (!app.Boot(options.resources, report.error)) return report;
  engine::World& world = app.World();
  // The counts are taken between display frames, when a new level is first seen: with one
  // step per frame that is always the step that made it, never one step later.
  world.SetStepLength(options.dt);
  // Read before the first frame, so it shows the level the run starts from.
  report.saved_level_start = SavedLevel(world);
  BotOptions bot;
  // The bot retries a lost level once, then skips it: levels keep coming either way.
  if (options.player == "bot") {
    app.SetFrameHook(MakeBotHook(bot));
  } else if (options.player == "human") {
    app.SetFrameHook(MakeHumanHook(options.skill, options.seed, true));
  } else {
    // The random pointer plays the level, and the bot's hook is called only outside it, to get
    // from a result to the next level.
    bot.steer = false;
    app.SetFrameHook(MakeRandomInputHook(options.seed, MakeBotHook(bot)));
  }

  const auto wall_start = std::chrono::steady_clock::now();
  engine::Ref<Game> current;
  bool result_counted = false;
  // Starting at zero makes the time limit apply also to the wait for the very first level.
  double level_start_time = 0.0;
  int starts = 0;
  while (true) {
    try {
      app.Frame(options.dt);
    } catch (const std::exception& e) {
      ++report.crashes;
      // The frame that threw was not added to frames, hence the + 1: after 120 finished frames the
      // message names frame 121.
      report.first_failures.push_back(std::string("frame ") + std::to_string(report.frames + 1) +
                                      ": " + e.what());
      break;
    }
    ++report.frames;
    Game* game = Game::Instance();
    // A game object different from the last one seen marks a new level. While there is none,
    // current is left alone, so a gap between levels starts nothing.
    if (game != nullptr && game != current.Get()) {
      current = game;
      result_counted = false;
      level_start_time = world.Time();
      SoakLevelStart start;
      start.index = ++starts;
      start.saved_level = SavedLevel(world);
      // report.levels counts results already reached, so this sample belongs to the moment the
      // next level has just appeared: after_level 3 is taken at the start of the fourth.
      start.memory = Sample(world, report.levels);
      if (report.levels == options.memory_mark) report.at_mark = start.memory;
      // The baseline starts at the mark and moves on whenever the number of cached assets changes,
      // so that loading is not taken for a leak. With a mark at 10 holding 40 assets and 42 first
      // seen after level 12, the heap is compared from 12.
      if (report.at_mark && (!report.heap_baseline ||
                             report.heap_baseline->cached_assets != start.memory.cached_assets)) {
        report.heap_baseline = start.memory;
      }
      // Ending at the start of the following level, not at the last result, takes at_end at the
      // same point of a level's life as at_mark. That extra level is not announced through
      // on_level_start.
      if (report.levels >= options.levels) {
        report.at_end = start.memory;
        break;
      }
      if (options.on_level_start) options.on_level_start(start);
    }
    // A result state can last many frames; the flag counts it once and is cleared only by the next
    // new level.
    if (game != nullptr && !result_counted && IsResult(game->GameState())) {
      result_counted = true;
      ++report.levels;
      if (game->GameState() == Game::State::Win) {
        ++report.wins;
      } else {
        ++report.losses;
      }
    }
    // Measured in game time and from the level's start, so it also catches a result screen that
    // never leads to another level.
    if (world.Time() - level_start_time > options.level_time_limit) {
      report.stuck = true;
      report.at_end = Sample(world, report.levels);
      break;
    }
  }
  report.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  report.game_seconds = world.Time();
  report.saved_level_end = SavedLevel(world);
  report.failures = log.Count();
  // Added after the message of a crash, if there was one, so the list can hold one entry more than
  // kFailuresKept.
  for (const std::string& line : log.First()) report.first_failures.push_back(line);
  return report;
}

// Shorthand for callers that care only about these four; everything else keeps the defaults of
// SoakOptions.
SoakReport RunSoak(int levels, uint64_t seed, const std::string& player,
                   const std::filesystem::path& resources) {
  SoakOptions options;
  options.levels = levels;
  options.seed = seed;
  options.player = player;
  options.resources = resources;
  return RunSoak(options);
}

std::string SoakReportText(const SoakOptions& options, const SoakReport& r) {
  std::string out = "morrowseed soak: player " + options.player + ", seed " +
                    std::to_string(options.seed) + ", dt " + std::to_string(options.dt) + "\n";
  if (!r.error.empty()) return out + "error: " + r.error + "\n";
  char line[256];
  // snprintf cuts an overlong line at the buffer's end instead of writing past it. The time per
  // frame is wall time over frames, so 3 s for 60000 frames prints 50.0 us, and no frames prints
  // 0.0.
  std::snprintf(line, sizeof line,
                "levels %d (wins %d, losses %d), saved level %d -> %d, frames %llu, game time "
                "%.0f s, wall time %.1f s (%.1f us a frame)\n",
                r.levels, r.wins, r.losses, r.saved_level_start, r.saved_level_end,
                static_cast<unsigned long long>(r.frames), r.game_seconds, r.wall_seconds,
                r.frames > 0 ? 1e6 * r.wall_seconds / static_cast<double>(r.frames) : 0.0);
  out += line;
  out += "crashes " + std::to_string(r.crashes) + ", caught failures " +
         std::to_string(r.failures) + (r.stuck ? ", STUCK in a level" : "") + "\n";
  for (const std::string& f : r.first_failures) out += "  " + f + "\n";
  if (r.at_mark) {
    out += "after level " + std::to_string(r.at_mark->after_level) + ": " + SampleText(*r.at_mark) +
           "\n";
  }
  out += "after level " + std::to_string(r.at_end.after_level) + ": " + SampleText(r.at_end) + "\n";
  // A baseline older than the end gives a real comparison. When the last sample itself brought a
  // new asset count, it became the baseline too, and the text says that the heap wasn't compared.
  if (r.heap_baseline && r.heap_baseline->after_level < r.at_end.after_level) {
    out += "heap compared from level " + std::to_string(r.heap_baseline->after_level) + " (" +
           Mib(r.heap_baseline->heap_bytes) + "), after the last new asset was loaded\n";
  } else if (r.at_mark) {
    out += "heap not compared: new assets were still being loaded at the end\n";
  }
  if (r.at_mark) out += std::string("memory ") + (r.MemoryFlat() ? "flat" : "GREW") + "\n";
  return out;
}

std::string SoakReportJson(const SoakOptions& options, const SoakReport& r) {
  nlohmann::ordered_json j;
  j["player"] = options.player;
  j["seed"] = options.seed;
  j["dt"] = options.dt;
  if (!r.error.empty()) j["error"] = r.error;
  j["levels"] = r.levels;
  j["wins"] = r.wins;
  j["losses"] = r.losses;
  j["saved_level_start"] = r.saved_level_start;
  j["saved_level_end"] = r.saved_level_end;
  j["frames"] = r.frames;
  j["game_seconds"] = r.game_seconds;
  j["wall_seconds"] = r.wall_seconds;
  j["crashes"] = r.crashes;
  j["failures"] = r.failures;
  j["first_failures"] = r.first_failures;
  j["stuck"] = r.stuck;
  j["at_mark"] = r.at_mark ? SampleJson(*r.at_mark) : nlohmann::ordered_json(nullptr);
  j["at_end"] = SampleJson(r.at_end);
  j["heap_baseline"] =
      r.heap_baseline ? SampleJson(*r.heap_baseline) : nlohmann::ordered_json(nullptr);
  // Null, not false, when the mark was never reached, so a reader can tell "not measured" from
  // "grew".
  j["memory_flat"] = r.at_mark ? nlohmann::ordered_json(r.MemoryFlat()) : nullptr;
  return j.dump(2) + "\n";
}

// Returns 1 for a bad count or a run that could not start, 3 for a report that is not Clean, 4 for
// memory that is not flat and 0 otherwise. The checks go in that order, so a run failing both of
// the last two returns 3.
int RunSoakCommand(const AppOptions& app_options, const std::filesystem::path& resources) {
  SoakOptions options;
  if (!ParseCount(app_options.levels, options.levels)) {
    std::fprintf(stderr, "morrowseed soak: --levels needs a count of levels, not \"%s\"\n",
                 app_options.levels.c_str());
    return 1;
  }
  options.seed = app_options.seed;
  options.player = app_options.player;
  // A soak has one player, so only the first of the given skills is used.
  options.skill = app_options.skills.empty() ? 0.5f : app_options.skills.front();
  options.dt = app_options.dt;
  options.resources = resources;
  options.data_dir = app_options.data_dir;
  // Short runs compare their middle with their end.
  if (options.levels <= options.memory_mark) options.memory_mark = std::max(1, options.levels / 2);
  const SoakReport report = RunSoak(options);
  const std::string text =
      app_options.json ? SoakReportJson(options, report) : SoakReportText(options, report);
  // An error report goes to stderr in either format, leaving stdout for reports of runs that took
  // place.
  std::fputs(text.c_str(), report.error.empty() ? stdout : stderr);
  if (!report.error.empty()) return 1;
  if (!report.Clean()) return 3;
  return report.MemoryFlat() ? 0 : 4;
}
