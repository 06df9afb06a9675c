#pragma once
// The UI of a frame as a flat list of quads and texts, for the renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/text_label.h"
#include "engine/math/vec.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Sprite;
class World;

struct UiDrawItem {
  enum class Kind : uint8_t { Quad, Text };
  Kind kind = Kind::Quad;
  UiScreenRect rect;  // screen pixels, origin bottom-left, y up
  ColorRGBA color;    // quads: multiplies the sprite (the colour itself without one)
  // Quads: the image's sprite, or null for a flat colour.
  std::shared_ptr<const Sprite> sprite;
  float fill = 1.0f;  // quads: the part drawn, 0..1 (1 for images that are not filled)
  ImageFillDirection direction = ImageFillDirection::LeftToRight;
  // Texts: UTF-8, placed in `rect` by `alignment` (centred vertically).
  std::string text;
  float fontSize = 0.0f;  // pixels on the screen (the authored size times the canvas scale)
  TextAlignment alignment = TextAlignment::Center;
  int32_t sortingOrder = 0;  // of the canvas the item draws in
  int32_t drawOrder = 0;     // 0, 1, 2… in drawing order within the whole UI
};

// Every live Image and TextLabel on an active UI object (see ForEachUiNode), in the order
// to draw them: ascending sortingOrder, then drawOrder. An object's image comes before
// its text. TextLabels that are not under a canvas are world-space labels, not UI.
std::vector<UiDrawItem> CollectUi(World& world);
// The same into `items`, whose elements are reused in place (their texts keep their
// storage), so that a frame's list allocates nothing once it has its size.
void CollectUi(World& world, std::vector<UiDrawItem>& items);

}  // namespace engine
