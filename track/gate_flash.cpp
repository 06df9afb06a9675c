/*
 * Waits each late update for the door on the same object to be switched off, then blends one
 * material's colour over time. A negative _elapsed means waiting, zero or more means flashing, and
 * _done ends the work for good. OnLateUpdate moves that state on and hands the progress to Paint,
 * which puts the private material on the panel whenever it holds another.
 */
#include "track/gate_flash.h"

#include <algorithm>

#include "engine/assets/material.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "track/door.h"

void GateFlash::VisitFields(engine::FieldVisitor& v) {
  v.Field("Panel", Panel);
  v.Field("FlashColor", FlashColor);
  v.Field("Seconds", Seconds);
}

void GateFlash::OnStart() {
  _door = engine::Ref<Door>(Owner().GetComponent<Door>());
  const engine::MeshRenderer* panel = Panel.Get();
  const engine::Material* own = panel != nullptr ? panel->SharedMaterial().get() : nullptr;
  _flashMaterial = own != nullptr ? std::make_shared<engine::Material>(*own)
                                  : std::make_shared<engine::Material>();
}

void GateFlash::OnLateUpdate() {
  if (_done) return;
  const Door* door = _door.Get();
  if (_elapsed < 0.0f) {
    // A missing door counts as not fired, so the flash never begins.
    if (door == nullptr || door->Enabled()) return;  // not fired yet
    engine::MeshRenderer* panel = Panel.Get();
    const engine::Material* own = panel != nullptr ? panel->SharedMaterial().get() : nullptr;
    if (own == nullptr) {
      _done = true;
      return;
    }
    // Taken before Paint swaps the material; afterwards this would read the flash's own changing
    // colour.
    _ownColor = own->color;
    _elapsed = 0.0f;
  } else {
    _elapsed += GetWorld().FrameTime();
  }
  // With Seconds at 0.3, 0.15 elapsed gives 0.5; zero or negative Seconds avoids the division and
  // finishes in one frame.
  const float t = Seconds > 0.0f ? std::clamp(_elapsed / Seconds, 0.0f, 1.0f) : 1.0f;
  Paint(t);
  if (t >= 1.0f) _done = true;
}

void GateFlash::Paint(float t) {
  engine::MeshRenderer* panel = Panel.Get();
  if (panel == nullptr || _flashMaterial == nullptr) return;
  if (const engine::Material* own = panel->SharedMaterial().get(); own != _flashMaterial.get()) {
    // The panel's material as it is now (it may have been replaced since the start), put
    // on this panel alone.
    if (own != nullptr) {
      _flashMaterial->color = own->color;
      _flashMaterial->transparent = own->transparent;
      _flashMaterial->unlit = own->unlit;
    }
    panel->SetSharedMaterial(_flashMaterial);
  }
  engine::Material* material = _flashMaterial.get();
  const float k = 1.0f - t;  // all flash at the start, all the panel's own colour at the end
  // Halfway, an own alpha of 0.55 and a flash alpha of 0.95 give 0.75.
  material->color = engine::ColorRGBA{_ownColor.r + (FlashColor.r - _ownColor.r) * k,
                                      _ownColor.g + (FlashColor.g - _ownColor.g) * k,
                                      _ownColor.b + (FlashColor.b - _ownColor.b) * k,
                                      _ownColor.a + (FlashColor.a - _ownColor.a) * k};
}
