/*
 * Records the swarm's path while a game runs, offers it to the stored book when the game is won,
 * and draws the ghost kept for a level when that level is played again. GameReady settles the game
 * and the key and loads the ghost; GameStart sets the clock to zero and opens a recording;
 * OnUpdate then moves the drawn ghost, takes the samples and closes the recording on a win or a
 * loss. A start counts just for the game last announced as ready, so GameReady has to come first.
 * Recorded and drawn places are both in the game object's local space.
 */
#include "runs/ghost_keeper.h"

#include <cmath>

#include "core/saturating.h"
#include "engine/components/text_label.h"
#include "engine/platform/log.h"
#include "engine/platform/preference_store.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/daily_entry.h"
#include "game/game.h"
#include "game/ghost_setting.h"
#include "game/level_config.h"
#include "game/user.h"
#include "runs/ghost_book.h"
#include "services/project.h"
#include "swarm/shoal_sperm.h"

namespace {

// World state, so each world has a keeper of its own; an empty ref means that none is installed
// yet.
struct KeeperSlot {
  engine::Ref<GhostKeeper> keeper;
};

constexpr std::string_view kSwarmTemplate = "Prefab/Ghost/GhostSwarm";
constexpr std::string_view kMemberTemplate = "Prefab/Ghost/GhostMember";

// Where the swarm is in the game's own space: its formation's centre.
std::optional<runs::GhostSample> SwarmNow(Game& game) {
  ShoalSperm* shoal = game.GetShoalSperm();
  if (shoal == nullptr) return std::nullopt;
  const engine::SceneObject* anchor = shoal->ShoalAnchor.Get();
  // Local to the game object, because ShowGhost makes the ghost a child of that object and
  // MoveGhost sets its local position.
  const engine::Vec3 at = game.Owner().InverseTransformPoint(
      anchor != nullptr ? anchor->Position() : shoal->Owner().Position());
  return runs::GhostSample{at.x, at.z, shoal->SpermCount()};
}

}  // namespace

GhostKeeper* GhostKeeper::Find(engine::World& world) {
  return world.State<KeeperSlot>().keeper.Get();
}

GhostKeeper& GhostKeeper::Install(engine::World& world) {
  if (GhostKeeper* existing = Find(world)) return *existing;
  engine::SceneObject* object = world.CreateObject("GhostKeeper");
  object->KeepAcrossScenes();
  GhostKeeper* keeper = object->AddComponent<GhostKeeper>();
  world.State<KeeperSlot>().keeper = keeper;
  return *keeper;
}

void GhostKeeper::OnCreate() {
  GameEvent<GEvent>::Add(GEvent::GameReady, EventHandler::Of(this, &GhostKeeper::on_GameReady));
  GameEvent<GEvent>::Add(GEvent::GameStart, EventHandler::Of(this, &GhostKeeper::on_GameStart));
}

void GhostKeeper::OnDestroy() {
  // These must name the same event and method pairs as OnCreate, or a handler would stay
  // registered for a destroyed keeper.
  GameEvent<GEvent>::Remove(GEvent::GameReady, EventHandler::Of(this, &GhostKeeper::on_GameReady));
  GameEvent<GEvent>::Remove(GEvent::GameStart, EventHandler::Of(this, &GhostKeeper::on_GameStart));
}

std::string GhostKeeper::StoreKey() const {
  return Project::Instance()->Setting.GameName + std::string(kGhostKeySuffix);
}

// The "daily-" prefix keeps a day's key apart from the plain numbers of the table. An empty key
// means no level was found; then no ghost is loaded or saved.
std::string GhostKeeper::CurrentKey() const {
  if (PlayingDaily()) return "daily-" + DailyDate();
  const LevelConfig& table = LevelConfig::Instance();
  const int index = Game::ChooseLevel(table, User::Instance().Data().level);
  return index >= 0 ? std::to_string(table.Level[static_cast<size_t>(index)].ID) : "";
}

std::optional<runs::Ghost> GhostKeeper::Kept(const std::string& key) const {
  const std::optional<std::string> text = engine::Preferences().Get(StoreKey());
  if (!text) return std::nullopt;
  return runs::GhostBook::Parse(*text).Find(key);
}

void GhostKeeper::on_GameReady(EventPayload para) {
  const engine::Ref<Game>* game = para.Find<engine::Ref<Game>>();
  if (game == nullptr || game->Get() == nullptr) return;
  game_ = *game;
  key_ = CurrentKey();
  // Cleared before the key is checked, so that a game without a key cannot show or save what
  // belongs to the game before it.
  started_.reset();
  recording_.reset();
  shown_.reset();
  view_ = nullptr;
  if (key_.empty()) return;
  if (std::optional<runs::Ghost> ghost = Kept(key_)) ShowGhost(*game->Get(), *ghost);
}

void GhostKeeper::on_GameStart(EventPayload para) {
  const engine::Ref<Game>* game = para.Find<engine::Ref<Game>>();
  if (game == nullptr || *game != game_) return;
  started_ = GetWorld().Time();
  recording_ = runs::Ghost{};
  recording_->interval = kInterval;
}

void GhostKeeper::OnUpdate() {
  Game* game = game_.Get();
  if (game == nullptr) return;
  // Until the start press the time stays 0, so the ghost waits at its first sample.
  const double t = started_ ? GetWorld().Time() - *started_ : 0.0;
  MoveGhost(t);
  if (!recording_) return;
  const Game::State state = game->GameState();
  // A sample's time is its index times kInterval, so a slow step has to fill each slot it passed.
  // With 3 samples held and t = 0.52, the slots 0.3, 0.4 and 0.5 all get the present place. The
  // small tolerance is for rounding: 3 * 0.1 comes out just above 0.3.
  if (state == Game::State::Runing) {
    // One sample at each interval reached (the first at the press).
    while (static_cast<double>(recording_->samples.size()) * kInterval <= t + 1e-6) {
      const std::optional<runs::GhostSample> now = SwarmNow(*game);
      // Without this exit the loop would never end, as the sample count that drives it would not
      // grow.
      if (!now) break;
      recording_->samples.push_back(*now);
    }
    // Overwritten on each running step, so at the win it holds the time of the last step seen
    // running.
    recording_->duration = t;
  } else if (state == Game::State::Lose) {
    recording_.reset();
  } else if (state == Game::State::Win) {
    // Taken out and reset first: the Win state can last many steps, but the run must be offered
    // once.
    runs::Ghost ghost = std::move(*recording_);
    recording_.reset();
    const GameRunTimeData& data = game->RunTimeData();
    // Diamonds plus level, times EndLessPos: 20 diamonds at level 5 with EndLessPos 3 give 75. It
    // is set before Keep because the book ranks ghosts by reward first.
    ghost.reward = SaturatingMultiply(SaturatingAdd(data.Diamonds, User::Instance().Data().level),
                                      data.EndLessPos);
    Keep(key_, ghost);
  }
}

void GhostKeeper::Keep(const std::string& key, const runs::Ghost& ghost) {
  if (key.empty() || ghost.samples.empty()) return;
  const std::string store_key = StoreKey();
  engine::PreferenceStore& store = engine::Preferences();
  // Read, merge and write in one step: a ghost another copy saved meanwhile is kept when
  // it is the better one.
  const engine::PreferenceStore::UpdateResult result =
      store.Update(store_key, [&](const std::optional<std::string>& stored) {
        std::string why;
        runs::GhostBook book = stored ? runs::GhostBook::Parse(*stored, &why) : runs::GhostBook();
        if (stored && !why.empty()) {
          engine::Log("ghosts: the stored key \"" + store_key + "\": " + why +
                      "; the ghosts that can be read are kept");
        }
        // Offer may turn the ghost down; the book is written back either way, with the better
        // ghost under the key.
        book.Offer(key, ghost);
        return book.ToJson();
      });
  if (!result.saved) engine::Log("ghosts: the ghost of \"" + key + "\" could not be saved");
}

void GhostKeeper::ShowGhost(Game& game, const runs::Ghost& ghost) {
  engine::World& world = GetWorld();
  engine::SceneObject* view = engine::InstantiatePath(world, kSwarmTemplate, &game.Owner());
  if (view == nullptr) return;  // the template's errors are logged by Instantiate
  for (int i = 0; i < kShownMembers; ++i) {
    engine::SceneObject* member = engine::InstantiatePath(world, kMemberTemplate, view);
    if (member == nullptr) break;
    // A small sunflower: evenly filled discs whatever the count.
    const float r = 0.42f * std::sqrt(static_cast<float>(i) + 0.3f);
    // The golden angle in radians. With the radius growing as a square root, each member gets
    // about the same area: member 0 lies 0.23 from the centre, member 14 about 1.59.
    const float a = 2.39996f * static_cast<float>(i);
    member->SetLocalPosition(engine::Vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
  }
  view_ = view;
  // Set only once the view exists; MoveGhost needs both, so a failed template leaves nothing to
  // move.
  shown_ = ghost;
  MoveGhost(0.0);
}

void GhostKeeper::MoveGhost(double t) {
  engine::SceneObject* view = view_.Get();
  if (view == nullptr || !shown_) return;
  // Read on each call, so a changed setting works in mid-run. The place follows from t alone, so a
  // ghost shown again is where it should be.
  const bool visible = GhostsShown();
  if (view->ActiveSelf() != visible) view->SetActive(visible);
  if (!visible) return;
  const std::optional<runs::GhostSample> at = runs::GhostAt(*shown_, t);
  if (!at) return;
  view->SetLocalPosition(engine::Vec3(at->x, 0.0f, at->z));
  // Counts the members only, so the label may stand anywhere among the children. A count of 4
  // turns on the four innermost members; a count above kShownMembers turns on all of them, while
  // the label still gives the full number.
  int index = 0;
  for (size_t c = 0; c < view->ChildCount(); ++c) {
    engine::SceneObject* child = view->Child(c);
    if (child->Name() == "Count") {
      if (auto* label = child->GetComponent<engine::TextLabel>()) {
        label->SetText(std::to_string(at->count));
      }
      continue;
    }
    const bool on = index++ < at->count;
    if (child->ActiveSelf() != on) child->SetActive(on);
  }
}
