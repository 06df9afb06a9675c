#pragma once
// Plain value types shared by the UI toolkit and the code that draws it. This header names
// no component, so a renderer can include it next to its own types.

#include <cstdint>

#include "engine/math/vec.h"

namespace engine {

// A rectangle in screen pixels: x right, y up, origin at the bottom-left corner.
struct UiScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 Min() const { return Vec2(x, y); }
  Vec2 Max() const { return Vec2(x + width, y + height); }
  Vec2 Centre() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
  // Half-open: the left and bottom edges are inside, the right and top edges are not, so
  // two rectangles that touch never both contain a point. An empty rectangle holds nothing.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(const UiScreenRect&, const UiScreenRect&) = default;
};

// Which part of a filled image remains as the fill drops from 1 to 0: LeftToRight keeps the
// left part (a progress bar that grows to the right).
enum class ImageFillDirection : int32_t {
  LeftToRight = 0,
  RightToLeft = 1,
  BottomToTop = 2,
  TopToBottom = 3,
};

// The size of the reference canvas that UI layouts are authored on. It is scaled to the
// screen by the screen's width, or by its height over kFittedCanvasHeight when that is the
// smaller scale: every element of a screen must lie within the central 750 x 1000 units
// (or be anchored to an edge) to fit screens from 9:21 to 21:9.
inline constexpr float kReferenceCanvasWidth = 750.0f;
inline constexpr float kReferenceCanvasHeight = 1334.0f;
inline constexpr float kFittedCanvasHeight = 1000.0f;

}  // namespace engine
