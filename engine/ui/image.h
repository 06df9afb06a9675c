#pragma once
#include <memory>

#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace engine {

class Sprite;

enum class FillDirection : int32_t { Horizontal = 0, Vertical = 1 };

// An image widget: a sprite (or a plain colour) filling its UI rectangle, optionally
// only a fraction of it. The fill fraction is kept within 0..1.
class Image : public Component {
  MS_COMPONENT(Image)
  std::shared_ptr<const Sprite> sprite;
  ColorRGBA color;
  bool filled = false;
  FillDirection fillDirection = FillDirection::Horizontal;

  float FillAmount() const { return fill_amount_; }
  void SetFillAmount(float value);

  void VisitFields(FieldVisitor& v) override;

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace engine
