#pragma once
// A level world: the screen holder and the win performance are in the scene (as the first
// scene has them), and a probe records what the game flow dispatches.

#include <vector>

#include "core/game_event.h"
#include "engine/resources/template.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/runway.h"
#include "game/user.h"
#include "game_fixture.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "ui/ui_root.h"
#include "ui/win_perform.h"

namespace game_test {

// Records the game flow's outgoing events.
class FlowProbe final : public engine::Component {
  MS_COMPONENT(FlowProbe)
  std::vector<float> progress;
  std::vector<engine::Ref<Game>> ready;
  std::vector<engine::Ref<Game>> started;

  void on_Progress(EventPayload p) { progress.push_back(PayloadAs<float>(p)); }
  void on_Ready(EventPayload p) { ready.push_back(PayloadAs<engine::Ref<Game>>(p)); }
  void on_Start(EventPayload p) { started.push_back(PayloadAs<engine::Ref<Game>>(p)); }

 protected:
  void OnCreate() override {
    GameEvent<GEvent>::Add(GEvent::GameLevelProcessUpdate,
                           EventHandler::Of(this, &FlowProbe::on_Progress));
    GameEvent<GEvent>::Add(GEvent::GameReady, EventHandler::Of(this, &FlowProbe::on_Ready));
    GameEvent<GEvent>::Add(GEvent::GameStart, EventHandler::Of(this, &FlowProbe::on_Start));
  }
  void OnDestroy() override {
    GameEvent<GEvent>::Remove(GEvent::GameLevelProcessUpdate,
                              EventHandler::Of(this, &FlowProbe::on_Progress));
    GameEvent<GEvent>::Remove(GEvent::GameReady, EventHandler::Of(this, &FlowProbe::on_Ready));
    GameEvent<GEvent>::Remove(GEvent::GameStart, EventHandler::Of(this, &FlowProbe::on_Start));
  }
};

class FlowFixture : public GameFixture {
 protected:
  FlowFixture() {
    engine::InstantiatePath(world, "Prefab/UIRoot");
    engine::InstantiatePath(world, "Prefab/WinPerform");
    probe = world.CreateObject("Probe")->AddComponent<FlowProbe>();
  }

  static void Press() { GameEvent<GEvent>::Dispatch(GEvent::GamingInputDown); }
  static UIRoot& Ui() { return UIRoot::Instance(); }
  template <class T>
  static bool Shown() {
    T* screen = Ui().FindUI<T>();
    return screen != nullptr && screen->Owner().ActiveSelf();
  }
  static bool PerformanceShown() { return WinPerform::Instance().Root->ActiveSelf(); }

  // Removes every member (as gates and hazards do), leaving the swarm empty.
  static void EmptySwarm(Game& game) {
    ShoalSperm& shoal = *game.GetShoalSperm();
    for (const auto& member : shoal.Sperms()) shoal.RemoveSperm(member.Get());
  }
  // Frames until `done` holds (at most `limit` seconds); the seconds it took.
  template <class F>
  float RunUntil(F done, float limit) {
    float t = 0.0f;
    while (!done() && t < limit) {
      Frame();
      t += kFrame;
    }
    return t;
  }

  FlowProbe* probe = nullptr;
};

}  // namespace game_test
