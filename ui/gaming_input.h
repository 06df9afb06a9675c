#pragma once
#include <optional>

#include "engine/math/vec.h"
#include "engine/ui/selectable.h"

// The touch area of the HUD: a press sends GamingInputDown, every frame of the press sends
// GamingInputMove with the pointer's movement since the previous frame, and a release or an
// exit from the area sends GamingInputUp. Coming back over the area without a new press does
// not resume the drag. Movements are in the play area's reference pixels (750 across the
// screen, engine::PointerInput::PlayAreaPosition): a drag across the whole screen is 750 of
// them on every screen, whatever its size or drawing resolution, and the swarm's steering
// rule (|dx| x MaxOffset x OffsetSpeed / 375) makes that the whole width of the track.
class GamingInput final : public engine::Selectable {
  MS_COMPONENT(GamingInput)

  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;
  void OnPointerExit(const engine::PointerEventData& data) override;

  bool PointMove() const { return _pointMove; }
  std::optional<engine::Vec3> LastMousePoint() const { return _lastMousePoint; }

 protected:
  void OnUpdate() override;  // the drag sample
  // The routing forgets a press on a widget that stops being live; so does the area, so
  // that showing it again does not resume a drag without a press.
  void OnDisable() override;

 private:
  // The primary pointer now, in the play area's reference pixels, z 0.
  engine::Vec3 CurrentPointer() const;
  void EndPress();

  // Invariant: _pointMove is true exactly when _lastMousePoint holds a position.
  bool _pointMove = false;
  std::optional<engine::Vec3> _lastMousePoint;
};
