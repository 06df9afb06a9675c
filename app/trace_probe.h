#pragma once
#include <optional>

#include "core/game_event.h"
#include "engine/scene/component.h"

// A QA-only listener that remembers what the game sent: the last progress value and the
// level-table entry of the current game. Lives on its own object for the whole run.
class TraceProbe final : public engine::Component {
  MS_COMPONENT(TraceProbe)
  float progress = 0.0f;
  std::optional<int> entry;

  static TraceProbe* Find(engine::World& world);
  static TraceProbe& Install(engine::World& world);
  void on_GameLevelProcessUpdate(EventPayload para);
  void on_GameReady(EventPayload para);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};
