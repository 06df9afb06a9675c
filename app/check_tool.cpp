// morrowseed check: loads and instantiates every resource the game can reach and reports,
// naming file and JSON path, what is wrong. Exit status 1 on any error.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "app/game_app.h"
#include "app/gate_rows.h"
#include "app/hosts.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/runway.h"
#include "services/project.h"
#include "swarm/shoal_sperm.h"
#include "track/effect.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "ui/loading_ui.h"
#include "ui/no_net_warning_ui.h"

namespace {

// Loads templates one at a time into a single scratch world and gathers the findings. checked_
// keeps a path from being loaded twice and reported_ keeps an error line from being printed twice.
// The gate check depends on member_radius_, which is measured from the level scenes, so scenes
// have to be visited before cells.
class Checker {
 public:
  explicit Checker(const std::filesystem::path& root) {
    engine::Resources::Of(world_).SetRoot(root);
  }

  // A fault in a template shared by many others is reported once.
  void Error(const std::string& line) {
    // Only a new line is counted, so errors_ is the number of distinct messages.
    if (!reported_.insert(line).second) return;
    ++errors_;
    std::printf("error: %s\n", line.c_str());
  }
  // Warnings are not filtered for repeats, and they leave the exit status alone.
  void Warning(const std::string& line) {
    ++warnings_;
    std::printf("warning: %s\n", line.c_str());
  }

  // Instantiates the template at `path` in a scratch world and runs `inspect` on its root.
  void Template(const std::string& path, const std::string& why,
                const std::function<void(engine::SceneObject&)>& inspect = {}) {
    // The first caller for a path decides its "why" text and its inspection; later calls for the
    // same path return here without running theirs. The path is entered before loading, so a
    // missing template is also reported just once.
    if (!checked_.insert(path).second) return;
    auto t = engine::Resources::Of(world_).Load<engine::Template>(path);
    if (!t) {
      Error(why + ": no template at \"" + path + "\" (" + path + ".json)");
      return;
    }
    engine::ScopedLogCapture quiet;  // components' own start-up lines are not findings
    engine::InstantiateResult r = engine::TryInstantiate(world_, *t, nullptr, false);
    // An instance can come with errors and still have a root, so the inspection below runs
    // whenever there is one.
    for (const std::string& e : r.errors) Error(e);
    if (r.root != nullptr) {
      if (inspect) inspect(*r.root);
      // Destroyed at once so that templates do not pile up in the shared world; inspect must not
      // keep pointers into the object.
      world_.DestroyNow(r.root);
    }
  }

  template <class T>
  void Screen(const std::string& path) {
    Template(path, "screen", [&](engine::SceneObject& root) {
      if (root.GetComponent<T>() == nullptr) {
        Error(path + ".json: /: the screen's root carries no " + std::string(T::kTypeName));
      }
    });
  }

  // Checks the table and everything it names. A table that is missing, does not parse or is too
  // short ends only this step; Run goes on with the other templates.
  void Levels() {
    const auto text = engine::Resources::Of(world_).ReadText("Level", {".json"});
    if (!text) {
      Error("the level table \"Level\" (Level.json) is missing");
      return;
    }
    LevelConfig table;
    std::string error;
    if (!LevelConfig::Parse(*text, "Level.json", table, error)) {
      Error(error);
      return;
    }
    const int n = static_cast<int>(table.Level.size());
    if (n < 2) {
      Error(
          "Level.json: /Level: the table needs at least two entries (levels cycle through 1 … N − "
          "1)");
      return;
    }
    // Holds just the playable IDs seen so far; the loop at the end uses it to find the gaps.
    std::set<int> ids;
    for (int i = 0; i < n; ++i) {
      const LevelData& level = table.Level[static_cast<size_t>(i)];
      const std::string where = "Level.json: /Level/" + std::to_string(i);
      // Five entries share the four playable IDs 1 to 4, so at least one entry draws one of these
      // two warnings even in a table with no gaps. The scene and cells of such an entry are still
      // checked.
      if (level.ID < 1 || level.ID > n - 1) {
        Warning(where + ": ID " + std::to_string(level.ID) + " is never played (the table's " +
                std::to_string(n) + " entries cycle through IDs 1 … " + std::to_string(n - 1) +
                ")");
      } else if (!ids.insert(level.ID).second) {
        Warning(where + ": ID " + std::to_string(level.ID) +
                " repeats an earlier entry and is never played");
      }
      // The scene goes before the cells because LevelScene measures the swarm member, and GateRows
      // needs that size.
      Template("Scenes/Morrowseed_" + std::to_string(level.SceneId), where + "/SceneId",
               [&](engine::SceneObject& root) { LevelScene(root, where); });
      for (size_t c = 0; c < level.Cell.size(); ++c) {
        const auto& candidates = level.Cell[c].Data;
        const std::string cell_where = where + "/Cell/" + std::to_string(c) + "/Data";
        if (candidates.empty()) Warning(cell_where + ": no candidates (the fallback cell is used)");
        for (size_t k = 0; k < candidates.size(); ++k) {
          Template("Prefab/RunwayCells/" + candidates[k], cell_where + "/" + std::to_string(k),
                   [&](engine::SceneObject& root) {
                     if (root.GetComponent<RunwayCell>() == nullptr) {
                       Error("Prefab/RunwayCells/" + candidates[k] +
                             ".json: /: no RunwayCell at the root");
                     }
                     GateRows(root, "Prefab/RunwayCells/" + candidates[k]);
                   });
        }
      }
    }
    // A gap is an error, unlike a spare entry, because the level with that ID would be played and
    // has no data.
    for (int id = 1; id <= n - 1; ++id) {
      if (!ids.count(id))
        Error("Level.json: /Level: no entry has ID " + std::to_string(id) + ", which is played");
    }
  }

  // A row of gates where one member can touch two is no choice: warn, naming both gates.
  void GateRows(const engine::SceneObject& cell, const std::string& path) {
    // Without a measured member there is nothing to compare the gaps with, so the rows are passed
    // over without a warning.
    if (!(member_radius_ > 0.0f)) return;
    for (const SharedGateReach& s : GatesOneMemberTouches(cell, member_radius_)) {
      char gap[32];
      std::snprintf(gap, sizeof gap, "%.2f", static_cast<double>(s.gap));
      char width[32];
      std::snprintf(width, sizeof width, "%.2f", 2.0 * static_cast<double>(member_radius_));
      Warning(path + ".json: gates \"" + s.first + "\" and \"" + s.second + "\" stand " + gap +
              " apart, so one member (" + width + " across) can touch both: the row is no choice");
    }
  }

  // The member's size, from the swarm's member template, for the gate rows.
  void MemberSize(const engine::SceneObject& scene) {
    // The swarm is found by its child name. If it, its component or its member template is absent,
    // the radius stays as it was; LevelScene reports the absent child.
    const engine::SceneObject* swarm = scene.FindChild("ShoalSperm");
    const ShoalSperm* shoal = swarm != nullptr ? swarm->GetComponent<ShoalSperm>() : nullptr;
    if (shoal == nullptr || !shoal->SpermTemplate) return;
    engine::ScopedLogCapture quiet;
    engine::InstantiateResult r =
        engine::TryInstantiate(world_, *shoal->SpermTemplate, nullptr, false);
    if (r.root == nullptr) return;
    // Keeps the largest member of all the scenes measured, since the widest one is the most likely
    // to touch two gates.
    member_radius_ = std::max(member_radius_, MemberBodyRadius(*r.root));
    world_.DestroyNow(r.root);
  }

  void LevelScene(engine::SceneObject& root, const std::string& where) {
    MemberSize(root);
    if (root.GetComponent<Game>() == nullptr)
      Error(where + ": the level scene's root carries no Game");
    for (const char* child : {"Runway", "ShoalSperm", "Camera"}) {
      if (root.FindChild(child) == nullptr) {
        Error(where + ": the level scene has no child \"" + std::string(child) + "\"");
      }
    }
  }

  // Levels comes first so that the member size is known when the fallback cell's gates are
  // checked. If a level already lists that cell, the call here returns at once, its gates having
  // been checked then.
  int Run() {
    Levels();
    Template("Prefab/RunwayCells/0_00", "the fallback cell",
             [&](engine::SceneObject& root) { GateRows(root, "Prefab/RunwayCells/0_00"); });
    Template("Prefab/RunwayFloor", "the floor piece");
    Template(GameApp::kFirstScene, "the first scene");
    Screen<GameStartUI>("UI/GameStartUI");
    Screen<GamingUI>("UI/GamingUI");
    Screen<GameWinUI>("UI/GameWinUI");
    Screen<GameLoseUI>("UI/GameLoseUI");
    Screen<LoadingUI>("UtilityUI/LoadingUI");
    Screen<NoNetWarningUI>("UtilityUI/NoNetWarningUI");
    // This list is written by hand, so a new effect has to be added here to be loaded by the
    // check.
    for (auto t : {Effect::Types::effect_diamond, Effect::Types::effect_die,
                   Effect::Types::effcet_blast, Effect::Types::effcet_bubble}) {
      Template("Effect/" + Effect::Name(t), "effect");
    }
    if (!engine::Resources::Of(world_).ReadText("Project", {".json"})) {
      Error("the publisher settings \"Project\" (Project.json) are missing");
    }
    // The template count is of distinct paths tried, including those that failed to load.
    std::printf("check: %zu templates, %d errors, %d warnings\n", checked_.size(), errors_,
                warnings_);
    return errors_ == 0 ? 0 : 1;
  }

 private:
  engine::World world_;
  std::set<std::string> checked_;
  std::set<std::string> reported_;
  int errors_ = 0;
  int warnings_ = 0;
  float member_radius_ = 0.0f;
};

}  // namespace

// Registration has to come before the first template is instantiated, or the component types named
// in it would be unknown.
int RunCheck(const AppOptions& /*options*/, const std::filesystem::path& resources) {
  RegisterAllComponents();
  Checker checker(resources);
  return checker.Run();
}
