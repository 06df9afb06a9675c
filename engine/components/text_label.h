#pragma once
#include <string>

#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace engine {

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

// A text label. Under a UI canvas it is laid out by the object's UI rectangle; anywhere
// else it is drawn in world space at its object (gates, barriers, the swarm's count).
// Game labels derive from it.
class TextLabel : public Component {
  MS_COMPONENT(TextLabel)
  // The world's list of live text labels (world-space and UI) (World::ListInSceneOrder).
  static ComponentListId List();
  TextLabel() { JoinList(List()); }
  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }

  std::string text;
  float fontSize = 36.0f;  // pixels on the 750-wide reference canvas; world units x 100
  ColorRGBA color;
  TextAlignment alignment = TextAlignment::Center;
  // World labels only: drawn over the whole scene and every other label, on a plate of
  // `backing` colour (alpha 0: none); labels that would meet it are left out.
  bool overlay = false;
  ColorRGBA backing{0.0f, 0.0f, 0.0f, 0.0f};

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
