#pragma once
#include <memory>

#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Sprite;

// An image widget: a sprite (or a plain colour when there is none) stretched over its UI
// rectangle, tinted by `color`. A filled image shows only the fraction FillAmount of it,
// from the side that `fillDirection` names; the fraction is kept within 0..1 (NaN counts
// as 0). A raycast target takes pointer presses over its rectangle (and blocks what lies
// below it), passing them to the nearest Selectable on its object or above it.
class Image : public Component {
  MS_COMPONENT(Image)
  // The world's list of images on objects, live or not (World::ListInSceneOrder).
  static ComponentListId List();
  Image() { JoinList(List()); }
  std::shared_ptr<const Sprite> sprite;
  ColorRGBA color;
  bool filled = false;
  ImageFillDirection fillDirection = ImageFillDirection::LeftToRight;
  bool raycastTarget = true;

  float FillAmount() const { return fill_amount_; }
  void SetFillAmount(float value);

  void VisitFields(FieldVisitor& v) override;

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace engine
