#pragma once
#include <memory>

#include "engine/components/mesh_renderer.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Door;

// The look of a gate that fires: its panel lights up in `FlashColor` and fades back to its
// own colour over `Seconds`. Drawing only: it watches the gate's used-up mark (its Door
// switched off) and changes nothing that a rule reads; the panel gets a private material.
// That material is made when the gate starts, so the flash itself allocates nothing; it is
// put on the panel only when the gate fires (until then the panel shares its asset).
class GateFlash final : public engine::Component {
  MS_COMPONENT(GateFlash)

  engine::Ref<engine::MeshRenderer> Panel;
  engine::ColorRGBA FlashColor{1.0f, 1.0f, 1.0f, 0.95f};
  float Seconds = 0.3f;

  // Seconds since the flash began; negative before it.
  float Elapsed() const { return _elapsed; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Paint(float t);

  engine::Ref<Door> _door;
  std::shared_ptr<engine::Material> _flashMaterial;  // this panel's own, from the flash on
  engine::ColorRGBA _ownColor;
  float _elapsed = -1.0f;
  bool _done = false;
};
