/*
 * Subscribes to the three touch events when the component is created and turns each into a short
 * text, so that a test can compare a whole gesture with one expected list. A movement is also kept
 * as a vector for checks with a tolerance. Both lists grow until a test clears them.
 */
#pragma once
// Records the touch area's events from the event bus, in order.

#include <string>
#include <vector>

#include "core/game_event.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace ui_test {

class InputRecorder final : public engine::Component {
  MS_COMPONENT(InputRecorder)
  std::vector<std::string> events;  // "down", "move x y", "up"
  std::vector<engine::Vec2> moves;  // the movement of each "move", in order

  void on_GamingInputDown(EventPayload) { events.push_back("down"); }
  void on_GamingInputUp(EventPayload) { events.push_back("up"); }
  void on_GamingInputMove(EventPayload para) {
    // The same movement goes into both lists, so they stay in step only if a test clears both.
    const engine::Vec2 d = PayloadAs<engine::Vec2>(para);
    moves.push_back(d);
    events.push_back("move " + Number(d.x) + " " + Number(d.y));
  }

 protected:
  void OnCreate() override {
    GameEvent<GEvent>::Add(GEvent::GamingInputDown,
                           EventHandler::Of(this, &InputRecorder::on_GamingInputDown));
    GameEvent<GEvent>::Add(GEvent::GamingInputMove,
                           EventHandler::Of(this, &InputRecorder::on_GamingInputMove));
    GameEvent<GEvent>::Add(GEvent::GamingInputUp,
                           EventHandler::Of(this, &InputRecorder::on_GamingInputUp));
  }

 private:
  static std::string Number(float v) {
    const int whole = static_cast<int>(v);
    // Whole values print without decimals, so -7.0 gives "-7" and minus zero gives "0"; 0.5 keeps
    // the six decimals of to_string, "0.500000".
    return static_cast<float>(whole) == v ? std::to_string(whole) : std::to_string(v);
  }
};

}  // namespace ui_test
