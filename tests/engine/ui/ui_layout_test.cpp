// UI rectangles: anchors, pivot, position and size on the 750-wide reference canvas, scaled
// to the screen by its width; the object's own position and scale; nesting.
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/ui/pointer_input.h"
#include "ui_test_scene.h"

namespace engine::ui_test {
namespace {

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct LayoutCase {
  const char* name;
  RectLayout layout;
  UiScreenRect expected;  // on a 750 x 1334 screen
};

class UiLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UiLayoutTable, RectangleOnTheReferenceScreen) {
  UiScene scene;
  SceneObject* o = scene.AddRect("E", scene.canvas, GetParam().layout);
  const auto rect = ScreenRectOf(*o);
  // Stops the test on an empty result, because the lines below dereference it.
  ASSERT_TRUE(rect.has_value());
  const UiScreenRect& e = GetParam().expected;
  EXPECT_FLOAT_EQ(rect->x, e.x);
  EXPECT_FLOAT_EQ(rect->y, e.y);
  EXPECT_FLOAT_EQ(rect->width, e.width);
  EXPECT_FLOAT_EQ(rect->height, e.height);
}

// Size is the anchors' span of the parent plus the size given; the pivot is then placed at the
// anchor point plus the position, with y growing upwards. For StretchedWithMargins the width is
// 750 - 20 = 730 and x is 375 - 365 = 10. For PinnedTopRight x is 750 - 30 - 240 = 480 and y is
// 1334 - 30 - 60 = 1244.
INSTANTIATE_TEST_SUITE_P(
    Anchors, UiLayoutTable,
    ::testing::Values(
        LayoutCase{"CentredFixedSize",
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
                   {325, 642, 100, 50}},
        LayoutCase{"StretchedWithMargins",
                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
                   {10, 20, 730, 1294}},
        LayoutCase{
            "PinnedBottomLeft", {{0, 0}, {0, 0}, {0, 0}, {30, 40}, {200, 60}}, {30, 40, 200, 60}},
        LayoutCase{"PinnedTopRight",
                   {{1, 1}, {1, 1}, {1, 1}, {-30, -30}, {240, 60}},
                   {480, 1244, 240, 60}},
        LayoutCase{"TopStrip", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}}, {0, 1134, 750, 200}},
        LayoutCase{"LowerThreeQuarters",
                   {{0, 0}, {1, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                   {0, 0, 750, 1000.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiLayout, ScalesWithTheScreenWidth) {
  UiScene scene;
  PointerInput::Of(scene.world).SetScreenSize(Vec2(1500, 3000));  // twice the reference width
  SceneObject* centred = scene.AddRect(
      "C", scene.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50}});
  SceneObject* top =
      scene.AddRect("T", scene.canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}});
  // At scale 2 the canvas is 750 x 1500 units, so the pivot lies at (385, 750). The left edge is
  // (385 - 50) * 2 = 670 and the bottom (750 - 25) * 2 = 1450.
  EXPECT_EQ(*ScreenRectOf(*centred), (UiScreenRect{670, 1450, 200, 100}));
  // The strip hangs from the real top of the screen, not from 1334: (1500 - 200) * 2 = 2600.
  EXPECT_EQ(*ScreenRectOf(*top), (UiScreenRect{0, 2600, 1500, 400}));
  EXPECT_FLOAT_EQ(UiScale(scene.world), 2.0f);
}

// The scale follows the dimension that fits: the width on portrait screens, the height over
// 1000 reference units on landscape and squat ones.
TEST(UiLayout, ScalesByTheDimensionThatFits) {
  struct Case {
    Vec2 screen;
    float scale;
  };
  // The expected scale is the smaller of width / 750 and height / 1000. For 390 x 844 that is 0.52
  // against 0.844, so the width decides; for 844 x 390 it is 1.125 against 0.39, so the height
  // does.
  for (const Case& c : {Case{{390, 844}, 0.52f}, Case{{320, 568}, 320.0f / 750.0f},
                        Case{{844, 390}, 390.0f / 1000.0f}, Case{{900, 500}, 500.0f / 1000.0f},
                        Case{{2100, 900}, 900.0f / 1000.0f}}) {
    UiScene scene;
    PointerInput::Of(scene.world).SetScreenSize(c.screen);
    EXPECT_FLOAT_EQ(UiScale(scene.world), c.scale) << c.screen.x << "x" << c.screen.y;
    // A centred 750 x 1000 panel always fits the screen.
    SceneObject* panel = scene.AddRect(
        "P", scene.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {750, 1000}});
    const UiScreenRect r = *ScreenRectOf(*panel);
    // The panel touches two screen edges exactly in each case, so rounding may put it a hair
    // outside; hence the tolerance of 0.01.
    EXPECT_GE(r.x, -0.01f);
    EXPECT_GE(r.y, -0.01f);
    EXPECT_LE(r.x + r.width, c.screen.x + 0.01f);
    EXPECT_LE(r.y + r.height, c.screen.y + 0.01f);
  }
}

TEST(UiLayout, ObjectPositionMovesAndScaleGrowsAboutThePivot) {
  UiScene scene;
  SceneObject* o = scene.AddRect("E", scene.canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}});
  o->SetLocalPosition(Vec3(-30, 5, 9));  // z plays no part
  // The object's position adds to the layout: 325 - 30 = 295 and 642 + 5 = 647.
  EXPECT_EQ(*ScreenRectOf(*o), (UiScreenRect{295, 647, 100, 50}));
  o->SetLocalPosition(Vec3(0));
  o->SetLocalScale(Vec3(2, 2, 1));
  // The pivot stays at (375, 667) while the size doubles, so the left edge moves to 375 - 100 =
  // 275 and the bottom to 667 - 50 = 617.
  EXPECT_EQ(*ScreenRectOf(*o), (UiScreenRect{275, 617, 200, 100}));
  o->SetLocalScale(Vec3(-1, 1, 1));  // mirrored: still a rectangle with a positive size
  // The mirrored edges are 425 and 325; the smaller one has to become x for the width to stay
  // positive.
  EXPECT_EQ(*ScreenRectOf(*o), (UiScreenRect{325, 642, 100, 50}));
}

TEST(UiLayout, ChildrenLayOutInTheirParentAndPlainObjectsFillIt) {
  UiScene scene;
  SceneObject* panel =
      scene.AddRect("Panel", scene.canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 400}});
  SceneObject* plain = scene.world.CreateObject("Plain", panel);  // no UiRect
  SceneObject* corner = scene.AddRect("Corner", plain, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 20}});
  EXPECT_EQ(*ScreenRectOf(*plain), (UiScreenRect{100, 200, 300, 400}));
  // The corner is pinned to the panel's top right, (100 + 300, 200 + 400) = (400, 600), less its
  // own size of 50 x 20. The plain object in between passes the panel's rectangle on unchanged.
  EXPECT_EQ(*ScreenRectOf(*corner), (UiScreenRect{350, 580, 50, 20}));
}

TEST(UiLayout, OnlyObjectsUnderACanvasHaveAScreenRectangle) {
  UiScene scene;
  SceneObject* world_label = scene.world.CreateObject("Gate");
  SceneObject* child = scene.AddRect("Inside", world_label, {});
  EXPECT_FALSE(ScreenRectOf(*world_label).has_value());
  EXPECT_FALSE(ScreenRectOf(*child).has_value());
  // A canvas further down makes its branch UI, covering the screen.
  SceneObject* nested_root = scene.world.CreateObject("HudRoot", world_label);
  nested_root->AddComponent<Canvas>();
  // The parent has no screen rectangle, so the nested canvas has to start from the whole screen.
  EXPECT_EQ(*ScreenRectOf(*nested_root), (UiScreenRect{0, 0, 750, 1334}));
}

TEST(UiLayout, ScreenCentreByNameFindsActiveUiObjectsOnly) {
  UiScene scene;
  SceneObject* hidden =
      scene.AddRect("Button", scene.canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  // The inactive object comes first and has the same name, so a search that stopped at the first
  // match would miss the active one.
  hidden->SetActive(false);
  scene.AddRect("Button", scene.canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 20}});
  scene.world.CreateObject("Elsewhere");  // not UI
  // The centre, not the corner: 100 + 50 / 2 = 125 and 100 + 20 / 2 = 110.
  EXPECT_EQ(ScreenCentreOf(scene.world, "Button"), Vec2(125, 110));
  EXPECT_FALSE(ScreenCentreOf(scene.world, "Elsewhere").has_value());
  EXPECT_FALSE(ScreenCentreOf(scene.world, "Missing").has_value());
}

TEST(PointerInput, DefaultsAndRefusedScreenSizes) {
  World world;
  PointerInput& input = PointerInput::Of(world);
  EXPECT_EQ(input.ScreenSize(), Vec2(750, 1334));
  // One bad dimension refuses the whole size: neither the valid height here nor the valid width in
  // the next call may be taken over.
  input.SetScreenSize(Vec2(0, 100));
  input.SetScreenSize(Vec2(100, -1));
  EXPECT_EQ(input.ScreenSize(), Vec2(750, 1334));
  input.SetPointer(Vec2(1, 2), true);
  input.SetPointer(Vec2(3, 4), true);  // a move: no new transition
  input.SetPointer(Vec2(5, 6), false);
  const auto transitions = input.TakeTransitions();
  // Three calls but two transitions, since only a change of the pressed state makes one. The press
  // keeps the place where it began, (1, 2), not the later (3, 4).
  ASSERT_EQ(transitions.size(), 2u);
  EXPECT_TRUE(transitions[0].pressed);
  EXPECT_EQ(transitions[0].position, Vec2(1, 2));
  EXPECT_FALSE(transitions[1].pressed);
  // Taking the transitions empties the queue, so each is handed out once; the pointer's position
  // is kept apart from it and remains.
  EXPECT_TRUE(input.TakeTransitions().empty());
  EXPECT_EQ(input.Position(), Vec2(5, 6));
}

}  // namespace
}  // namespace engine::ui_test
