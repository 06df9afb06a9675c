/*
 * Keeps the latest progress value and level-table entry in a component that outlives scene
 * changes, so that the trace record can read them after each tick. Install puts the component on
 * an object of its own and stores a reference in the world's state, where Find looks it up; the
 * game's events then fill the fields while the component exists.
 */
#include "app/trace_probe.h"

#include "engine/scene/world.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/user.h"

namespace {
struct ProbeSlot {
  engine::Ref<TraceProbe> probe;
};
}  // namespace

TraceProbe* TraceProbe::Find(engine::World& world) {
  return world.State<ProbeSlot>().probe.Get();
}

TraceProbe& TraceProbe::Install(engine::World& world) {
  // A second call returns the probe already there, so the events are not subscribed twice.
  if (TraceProbe* existing = Find(world)) return *existing;
  engine::SceneObject* object = world.CreateObject("TraceProbe");
  object->KeepAcrossScenes();
  TraceProbe* probe = object->AddComponent<TraceProbe>();
  world.State<ProbeSlot>().probe = probe;
  return *probe;
}

void TraceProbe::OnCreate() {
  GameEvent<GEvent>::Add(GEvent::GameLevelProcessUpdate,
                         EventHandler::Of(this, &TraceProbe::on_GameLevelProcessUpdate));
  GameEvent<GEvent>::Add(GEvent::GameReady, EventHandler::Of(this, &TraceProbe::on_GameReady));
}

void TraceProbe::OnDestroy() {
  GameEvent<GEvent>::Remove(GEvent::GameLevelProcessUpdate,
                            EventHandler::Of(this, &TraceProbe::on_GameLevelProcessUpdate));
  GameEvent<GEvent>::Remove(GEvent::GameReady, EventHandler::Of(this, &TraceProbe::on_GameReady));
}

void TraceProbe::on_GameLevelProcessUpdate(EventPayload para) {
  // A payload without a float leaves the last value standing.
  if (const float* value = para.Find<float>()) progress = *value;
}

void TraceProbe::on_GameReady(EventPayload) {
  // The entry that the game flow chose for the saved level, by the same rule.
  const LevelConfig& table = LevelConfig::Instance();
  const auto& levels = table.Level;
  const int index = Game::ChooseLevel(table, User::Instance().Data().level);
  // A negative index means no level was chosen; the entry is then empty and traced as null.
  entry = index >= 0 ? std::optional<int>(levels[static_cast<size_t>(index)].ID) : std::nullopt;
}
