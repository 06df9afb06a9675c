// The UI's draw order, its batches, and the geometry of filled quads.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/render_plan.h"
#include "engine/render/ui_geometry.h"

namespace engine {
namespace {

// Checks which UI items are drawn, in what order and in how many batches, and how a partly filled
// quad is cut down. The helpers build small quads and texts; a frame's ui list of them goes
// through PlanFrame, and the plan tests read the order and the batches from the result. The fill
// tests pass a single quad straight to FillQuad instead.
UiQuad Quad(int sortingOrder, std::shared_ptr<const RgbaImage> sprite = nullptr) {
  UiQuad quad;
  quad.rect = {0, 0, 10, 10};
  quad.sortingOrder = sortingOrder;
  quad.sprite = std::move(sprite);
  return quad;
}

UiText Text(int sortingOrder, std::string utf8 = "12") {
  UiText text;
  text.utf8 = std::move(utf8);
  text.sortingOrder = sortingOrder;
  return text;
}

// 2 x 2 pixels of 4 bytes need exactly 16 bytes; with another size the image would count as broken
// and its quad would draw flat.
std::shared_ptr<const RgbaImage> Sprite() {
  auto image = std::make_shared<RgbaImage>();
  image->width = image->height = 2;
  image->rgba.assign(16, 255);
  return image;
}

FramePlan Plan(const RenderFrame& frame) {
  FramePlan plan;
  PlanFrame(frame, 100, 100, plan);
  return plan;
}

TEST(UiPlan, DrawsBySortingOrderThenSubmissionOrder) {
  RenderFrame frame;
  frame.ui = {Quad(2), Text(0), Quad(-1), Text(2), Quad(0)};
  // The plan holds indices into frame.ui: -1 is at index 2, the zeros at 1 and 4, the twos at 0
  // and 3. Equal values keep their submission order.
  EXPECT_EQ(Plan(frame).uiOrder, (std::vector<std::uint32_t>{2, 1, 4, 0, 3}));
}

TEST(UiPlan, LeavesOutWhatCannotBeSeen) {
  RenderFrame frame;
  UiQuad transparent = Quad(0);
  transparent.color.a = 0.0f;
  UiQuad empty = Quad(0);
  empty.fill = 0.0f;
  UiQuad flat = Quad(0);
  flat.rect.height = 0.0f;
  UiText tiny = Text(0);
  tiny.fontSizePx = 0.0f;
  frame.ui = {transparent, empty, flat, Text(0, " \n\t"), tiny, Quad(0)};
  EXPECT_EQ(Plan(frame).uiOrder, (std::vector<std::uint32_t>{5}));
}

TEST(UiPlan, TextAndFlatQuadsShareABatchUntilASpriteComesBetween) {
  RenderFrame frame;
  const auto sprite = Sprite();
  // The last two items have no sprite either, yet cannot join the first batch: the sprite quads
  // must be drawn in between, so the split is 2 + 2 + 2.
  frame.ui = {Quad(0), Text(0), Quad(1, sprite), Quad(1, sprite), Text(2), Quad(3)};
  const FramePlan plan = Plan(frame);
  ASSERT_EQ(plan.uiBatches.size(), 3u);
  EXPECT_EQ(plan.uiBatches[0].sprite, nullptr);
  EXPECT_EQ(plan.uiBatches[0].count, 2u);
  EXPECT_EQ(plan.uiBatches[1].sprite, sprite.get());
  EXPECT_EQ(plan.uiBatches[1].count, 2u);
  EXPECT_EQ(plan.uiBatches[2].count, 2u);
  EXPECT_EQ(plan.DrawCalls(), 3);
}

TEST(UiPlan, ABrokenSpriteDrawsAsAFlatQuad) {
  auto broken = std::make_shared<RgbaImage>();
  broken->width = 4;
  broken->height = 4;
  broken->rgba.resize(3);  // not 4 * 4 * 4 bytes
  RenderFrame frame;
  frame.ui = {Quad(0), Quad(0, broken)};
  const FramePlan plan = Plan(frame);
  ASSERT_EQ(plan.uiBatches.size(), 1u);
  EXPECT_EQ(plan.uiBatches[0].count, 2u);
}

struct FillCase {
  FillDirection direction;
  ScreenRect rect;
  float u0, v0, u1, v1;
};

// The rect's y grows upwards while v grows downwards. So TopToBottom keeps y from 20 + 0.75 * 40 =
// 50 with v from 0 to 0.25, and BottomToTop keeps y from 20 with v from 0.75 to 1.
TEST(FillQuad, KeepsThePartTheDirectionStartsFrom) {
  // A 100 x 40 quad at (10, 20), a quarter filled; sprite v = 0 is its top row.
  const FillCase cases[] = {
      {FillDirection::LeftToRight, {10, 20, 25, 40}, 0, 0, 0.25f, 1},
      {FillDirection::RightToLeft, {85, 20, 25, 40}, 0.75f, 0, 1, 1},
      {FillDirection::BottomToTop, {10, 20, 100, 10}, 0, 0.75f, 1, 1},
      {FillDirection::TopToBottom, {10, 50, 100, 10}, 0, 0, 1, 0.25f},
  };
  for (const FillCase& c : cases) {
    UiQuad quad;
    quad.rect = {10, 20, 100, 40};
    quad.fill = 0.25f;
    quad.fillDirection = c.direction;
    const FilledQuad f = FillQuad(quad);
    const int which = static_cast<int>(c.direction);
    EXPECT_EQ(f.rect, c.rect) << which;
    EXPECT_FLOAT_EQ(f.u0, c.u0) << which;
    EXPECT_FLOAT_EQ(f.v0, c.v0) << which;
    EXPECT_FLOAT_EQ(f.u1, c.u1) << which;
    EXPECT_FLOAT_EQ(f.v1, c.v1) << which;
  }
}

TEST(FillQuad, ClampsTheFill) {
  UiQuad quad;
  quad.rect = {0, 0, 100, 10};
  quad.fill = 7.0f;
  EXPECT_EQ(FillQuad(quad).rect.width, 100.0f);
  quad.fill = -1.0f;
  EXPECT_EQ(FillQuad(quad).rect.width, 0.0f);
  // NaN compares false with every number, so a clamp made of plain comparisons can let it through.
  // It has to count as an empty fill.
  quad.fill = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(FillQuad(quad).rect.width, 0.0f);
  EXPECT_FALSE(QuadIsVisible(quad));
}

}  // namespace
}  // namespace engine
