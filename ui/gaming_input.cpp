/*
 * Turns pointer callbacks into three GEvent messages. A press sets the flag and the last point
 * together and its end clears both; in between, OnUpdate sends the difference of two samples and
 * moves the last point on.
 */
#include "ui/gaming_input.h"

#include "core/game_event.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"

engine::Vec3 GamingInput::CurrentPointer() const {
  const engine::Vec2 p = engine::PointerInput::Of(GetWorld()).PlayAreaPosition();
  return engine::Vec3(p.x, p.y, 0.0f);
}

void GamingInput::OnPointerDown(const engine::PointerEventData& data) {
  Selectable::OnPointerDown(data);
  _pointMove = true;
  _lastMousePoint = CurrentPointer();
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputDown);
}

void GamingInput::OnPointerUp(const engine::PointerEventData& data) {
  Selectable::OnPointerUp(data);
  EndPress();
}

void GamingInput::OnPointerExit(const engine::PointerEventData& data) {
  Selectable::OnPointerExit(data);
  EndPress();
}

// State is cleared before the event goes out, so a handler already sees PointMove() false. The
// event is sent whether or not a press was running.
void GamingInput::EndPress() {
  _lastMousePoint.reset();
  _pointMove = false;
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputUp);
}

void GamingInput::OnUpdate() {
  Selectable::OnUpdate();
  if (!_pointMove || !_lastMousePoint) return;
  const engine::Vec3 p = CurrentPointer();
  // From (100, 50) to (130, 45) this is (30, -5).
  const engine::Vec2 delta(p.x - _lastMousePoint->x, p.y - _lastMousePoint->y);
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, delta);
  // The position is read afresh; a handler that ended the press keeps the point absent.
  if (_pointMove) _lastMousePoint = CurrentPointer();
}

// Ends the drag without sending GamingInputUp.
void GamingInput::OnDisable() {
  Selectable::OnDisable();
  _lastMousePoint.reset();
  _pointMove = false;
}
