// morrowseed check: loads and instantiates every resource the game can reach and reports,
// naming file and JSON path, what is wrong. Exit status 1 on any error.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "app/game_app.h"
#include "device/sound_cues.h"
#include "effects/effect.h"
#include "engine/assets/sprite.h"
#include "engine/audio/audio_clip.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/render/font_atlas_file.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/resources/unset_references.h"
#include "engine/runtime/runtime.h"
#include "game/game.h"
#include "game/init.h"
#include "game/level_config.h"
#include "game/runway.h"
#include "services/project.h"
#include "swarm/shoal_sperm.h"
#include "tools/commands.h"
#include "tools/gate_rows.h"
#include "tools/log_lines.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "ui/loading_ui.h"
#include "ui/no_net_warning_ui.h"
#include "ui/ui_root.h"
#include "ui/win_perform.h"

namespace {

class Checker {
 public:
  explicit Checker(const std::filesystem::path& root) : root_(root) {
    engine::Resources::Of(world_).SetRoot(root);
  }

  // A fault in a template shared by many others is reported once.
  void Error(const std::string& line) {
    if (!reported_.insert(line).second) return;
    ++errors_;
    std::printf("error: %s\n", line.c_str());
  }
  void Warning(const std::string& line) {
    ++warnings_;
    std::printf("warning: %s\n", line.c_str());
  }

  // Instantiates the template at `path` in a scratch world and runs `inspect` on its root.
  void Template(const std::string& path, const std::string& why,
                const std::function<void(engine::SceneObject&)>& inspect = {}) {
    if (!checked_.insert(path).second) return;
    auto t = engine::Resources::Of(world_).Load<engine::Template>(path);
    if (!t) {
      Error(why + ": no template at \"" + path + "\" (" + path + ".json)");
      return;
    }
    engine::ScopedLogCapture log;
    engine::InstantiateResult r = engine::TryInstantiate(world_, *t, nullptr, false);
    for (const std::string& e : r.errors) Error(e);
    // What components log on creation the game logs too (template errors are above).
    for (const std::string& line : log.Lines()) {
      if (!IsGameDebugLine(line)) Error(path + ".json: logs: " + line);
    }
    if (r.root != nullptr) {
      UnsetReferences(*r.root, path);
      if (inspect) inspect(*r.root);
      world_.DestroyNow(r.root);
    }
  }

  // Every reference that a component needs and that the template leaves unset.
  void UnsetReferences(engine::SceneObject& root, const std::string& path) {
    for (const std::string& line : engine::FindUnsetReferences(root, path + ".json")) Error(line);
  }

  template <class T>
  void Screen(const std::string& path) {
    Template(path, "screen", [&](engine::SceneObject& root) {
      if (root.GetComponent<T>() == nullptr) {
        Error(path + ".json: /: the screen's root carries no " + std::string(T::kTypeName));
      }
    });
  }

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
    // The game plays the other entries; a skipped one is still content that is lost.
    for (const SkippedLevel& skipped : table.Skipped) Error(skipped.Line);
    const int n = table.EntryCount();
    if (n < 2) {
      Error(
          "Level.json: /Level: the table needs at least two entries (levels cycle through 1 … N − "
          "1)");
      return;
    }
    const std::vector<size_t> places = FilePlaces(table);
    std::set<int> ids;
    for (size_t i = 0; i < table.Level.size(); ++i) {
      const LevelData& level = table.Level[i];
      const std::string where = "Level.json: /Level/" + std::to_string(places[i]);
      if (level.ID < 1 || level.ID > n - 1) {
        Warning(where + ": ID " + std::to_string(level.ID) + " is never played (the table's " +
                std::to_string(n) + " entries cycle through IDs 1 … " + std::to_string(n - 1) +
                ")");
      } else if (!ids.insert(level.ID).second) {
        Warning(where + ": ID " + std::to_string(level.ID) +
                " repeats an earlier entry and is never played");
      }
      Template("Scenes/Morrowseed_" + std::to_string(level.SceneId), where + "/SceneId",
               [&](engine::SceneObject& root) { LevelScene(root, where); });
      for (size_t c = 0; c < level.Cell.size(); ++c) {
        const auto& candidates = level.Cell[c].Data;
        const std::string cell_where = where + "/Cell/" + std::to_string(c) + "/Data";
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
      LayOutAsTheGame(level, where);
    }
    for (int id = 1; id <= n - 1; ++id) {
      if (!ids.count(id))
        Error("Level.json: /Level: no entry has ID " + std::to_string(id) + ", which is played");
    }
  }

  // The place in the file's "Level" array of each readable entry.
  static std::vector<size_t> FilePlaces(const LevelConfig& table) {
    std::vector<size_t> places;
    size_t place = 0;
    size_t skipped = 0;
    while (places.size() < table.Level.size()) {
      if (skipped < table.Skipped.size() && table.Skipped[skipped].Index == place) {
        ++skipped;
      } else {
        places.push_back(place);
      }
      ++place;
    }
    return places;
  }

  // Builds the level as the game does (first scene, level scene, GameReady with its runway
  // and first member, the first frames, the closing performance) once per candidate of its
  // longest cell, so that every candidate is laid out; every line the game logs on the way,
  // apart from its fixed debug lines, is a fault that a player's run would log too.
  void LayOutAsTheGame(const LevelData& level, const std::string& where) {
    size_t variants = 1;
    for (const LevelCellData& cell : level.Cell) variants = std::max(variants, cell.Data.size());
    for (size_t v = 0; v < variants; ++v) {
      LevelData fixed = level;
      for (LevelCellData& cell : fixed.Cell) {
        if (cell.Data.size() > 1) cell.Data = {cell.Data[std::min(v, cell.Data.size() - 1)]};
      }
      for (const std::string& line : LogOfLevel(fixed)) {
        // A fault of a part that every level uses is reported at the first level only.
        if (IsGameDebugLine(line) || !logged_.insert(line).second) continue;
        Error(where + ": the game logs: " + line);
      }
    }
  }

  std::vector<std::string> LogOfLevel(const LevelData& level) {
    engine::ScopedLogCapture log;
    engine::World play;
    engine::Resources::Of(play).SetRoot(root_);
    engine::Runtime::Of(play).GetDevice().SetNetworkOverride(true);
    play.SetStepLength(kPlayFrame);
    if (engine::InstantiatePath(play, GameApp::kFirstScene) == nullptr) return log.Lines();
    const std::string scene = std::string(Game::kScenePrefix) + std::to_string(level.SceneId);
    engine::SceneObject* root = engine::InstantiatePath(play, scene, nullptr);
    if (root == nullptr) return log.Lines();
    Game* game = root->GetComponent<Game>();
    if (game == nullptr) return log.Lines();
    game->GameReady(level);
    // Before-first-frame steps; well before the boot routine's first step at 0.5 s.
    for (int i = 0; i < kPlayFrames; ++i) play.Tick(kPlayFrame);
    // The closing performance that a won level shows.
    WinPerform::Instance().Show();
    play.Tick(kPlayFrame);
    std::vector<std::string> lines = log.Lines();
    DecodeSprites(play);
    return lines;
  }

  // Pictures are decoded when first drawn, not when loaded: decode every sprite that `world`
  // has loaded, so that a picture the game would draw as a white square is reported.
  void DecodeSprites(engine::World& world) {
    engine::Resources::Of(world).ForEachLoaded<engine::Sprite>(
        [&](const std::string& path, const std::shared_ptr<engine::Sprite>& sprite) {
          if (!sprite || !decoded_.insert(path).second) return;
          engine::ScopedLogCapture log;
          if (sprite->Pixels() != nullptr) return;
          for (const std::string& line : log.Lines()) Error("sprite \"" + path + "\": " + line);
          if (log.Lines().empty())
            Error("sprite \"" + path + "\": " + path + ".png does not decode");
        });
  }

  // The labels' font, loaded as the game and the window load it.
  void Font() {
    const std::string path = (root_ / "fonts" / "ui.msfont").string();
    std::string error;
    if (!engine::LoadFontAtlas(path, &error)) Error("the labels' font: " + error);
  }

  // Every sound effect's clip, loaded as Sound loads it when the cue plays. The cues run
  // from the first to the last value of SoundCue.
  void SoundCues() {
    for (int i = 0; i <= static_cast<int>(SoundCue::Button); ++i) {
      const std::string path(SoundCuePath(static_cast<SoundCue>(i)));
      engine::ScopedLogCapture log;
      if (engine::Resources::Of(world_).Load<engine::AudioClip>(path) == nullptr) {
        // The loader's line names the file and what is wrong with it.
        std::string why;
        for (const std::string& line : log.Lines()) why += "; " + line;
        Error("sound cue " + std::to_string(i) + ": no audio clip loads from \"" + path + "\"" +
              why);
      }
    }
  }

  // The first scene carries the three parts that the game cannot make on its own.
  void FirstScene(engine::SceneObject& root) {
    const std::string where = std::string(GameApp::kFirstScene) + ".json";
    if (Find<Init>(root) == nullptr) Error(where + ": no Init (nothing starts the game)");
    if (Find<UIRoot>(root) == nullptr) Error(where + ": no UIRoot (no splash, no UI camera)");
    if (Find<WinPerform>(root) == nullptr) {
      Error(where + ": no WinPerform (no closing performance after a won level)");
    }
  }

  template <class T>
  static T* Find(engine::SceneObject& object) {
    if (T* found = object.GetComponent<T>()) return found;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
      if (T* found = Find<T>(*object.Child(i))) return found;
    }
    return nullptr;
  }

  // A row of gates where one member can touch two is no choice: warn, naming both gates.
  void GateRows(const engine::SceneObject& cell, const std::string& path) {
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
    const engine::SceneObject* swarm = scene.FindChild("ShoalSperm");
    const ShoalSperm* shoal = swarm != nullptr ? swarm->GetComponent<ShoalSperm>() : nullptr;
    if (shoal == nullptr || !shoal->SpermTemplate) return;
    engine::ScopedLogCapture quiet;
    engine::InstantiateResult r =
        engine::TryInstantiate(world_, *shoal->SpermTemplate, nullptr, false);
    if (r.root == nullptr) return;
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

  int Run() {
    Levels();
    Template("Prefab/RunwayCells/0_00", "the fallback cell",
             [&](engine::SceneObject& root) { GateRows(root, "Prefab/RunwayCells/0_00"); });
    Template("Prefab/RunwayFloor", "the floor piece");
    Template("Prefab/Ghost/GhostSwarm", "the ghost");
    Template("Prefab/Ghost/GhostMember", "the ghost's member");
    Template("UI/ReplayUI", "the replay's banner");
    Template(GameApp::kFirstScene, "the first scene",
             [&](engine::SceneObject& root) { FirstScene(root); });
    Screen<GameStartUI>("UI/GameStartUI");
    Screen<GamingUI>("UI/GamingUI");
    Screen<GameWinUI>("UI/GameWinUI");
    Screen<GameLoseUI>("UI/GameLoseUI");
    Screen<LoadingUI>("UtilityUI/LoadingUI");
    Screen<NoNetWarningUI>("UtilityUI/NoNetWarningUI");
    for (auto t :
         {Effect::Types::effect_diamond, Effect::Types::effect_die, Effect::Types::effcet_blast,
          Effect::Types::effect_tentacle, Effect::Types::effcet_bubble}) {
      Template("Effect/" + Effect::Name(t), "effect");
    }
    SoundCues();
    DecodeSprites(world_);
    Font();
    if (!engine::Resources::Of(world_).ReadText("Project", {".json"})) {
      Error("the publisher settings \"Project\" (Project.json) are missing");
    }
    std::printf("check: %zu templates, %d errors, %d warnings\n", checked_.size(), errors_,
                warnings_);
    return errors_ == 0 ? 0 : 1;
  }

 private:
  static constexpr float kPlayFrame = 1.0f / 60.0f;
  static constexpr int kPlayFrames = 3;

  std::filesystem::path root_;
  engine::World world_;
  std::set<std::string> checked_;
  std::set<std::string> reported_;
  std::set<std::string> logged_;   // lines of the levels' layouts reported so far
  std::set<std::string> decoded_;  // sprites decoded so far
  int errors_ = 0;
  int warnings_ = 0;
  float member_radius_ = 0.0f;
};

}  // namespace

int RunCheck(const AppOptions& /*options*/, const std::filesystem::path& resources) {
  RegisterAllComponents();
  Checker checker(resources);
  return checker.Run();
}
