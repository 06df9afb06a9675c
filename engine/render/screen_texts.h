#pragma once
// Where the texts of a frame land on the screen, and the pass that keeps them apart.
//
// A text's box is the pixel rectangle around its glyph quads (ink plus the font's small
// distance-field margin): UI texts where the UI list places them, world labels as every
// camera that draws them projects them, clipped to that camera's viewport. A camera whose
// whole viewport a later camera clears leaves nothing on the screen and places no box.

#include <cstdint>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/render_frame.h"

namespace engine {

struct ScreenTextBox {
  enum class Source : std::uint8_t { Ui, World };
  Source source = Source::Ui;
  std::uint32_t index = 0;  // in RenderFrame::ui or RenderFrame::texts
  ScreenRect rect;          // framebuffer pixels, origin bottom-left
  float depth = 0.0f;       // world labels: distance along the camera's view axis
  bool cutAtSide = false;   // world labels: the screen's left or right edge cuts it
};

// Every visible text's box: UI texts first (in list order), then world labels (in list
// order, one box per camera that draws them).
std::vector<ScreenTextBox> ScreenTextBoxes(const RenderFrame& frame, const FontAtlas& font,
                                           int widthPx, int heightPx);

// True when two rectangles share more than `slack` pixels along both axes.
bool RectsOverlap(const ScreenRect& a, const ScreenRect& b, float slack = 0.0f);

// Takes out the world labels that would be drawn over or under another text, so that no two
// texts on the screen touch:
// - UI texts always stay (screens are laid out so that their own texts never meet);
// - a UI quad that covers the whole screen at least half opaque (a result screen's dimming,
//   the loading screen) takes every world label away;
// - other UI quads at least a third opaque (the top bar, buttons, icons) hide the labels
//   under them;
// - overlay labels (the swarm's count) are moved inside the screen where they would leave
//   it, stay, and hide what they cover, unless a UI text meets them: then they go;
// - labels cut by the screen's left or right edge go (a cut "x10" reads "x1");
// - among the other labels the nearer one stays.
// Cost: pairs of visible boxes; a frame holds a few dozen labels.
void DeclutterWorldTexts(RenderFrame& frame, const FontAtlas& font, int widthPx, int heightPx);

}  // namespace engine
