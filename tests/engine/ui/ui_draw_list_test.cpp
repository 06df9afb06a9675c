// The flat list of UI quads and texts handed to the renderer.
#include "engine/ui/ui_draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/components/text_label.h"
#include "ui_test_scene.h"

namespace engine::ui_test {
namespace {

// Turns each item into "<kind> <order> <text>" so that whole lists compare in one line. A quad has
// no text to show, so its entry ends in a space, as in "quad 0 "; two quads of the same order look
// alike here.
std::vector<std::string> Describe(const std::vector<UiDrawItem>& items) {
  std::vector<std::string> out;
  for (const UiDrawItem& item : items) {
    out.push_back((item.kind == UiDrawItem::Kind::Quad ? "quad " : "text ") +
                  std::to_string(item.sortingOrder) + " " +
                  (item.kind == UiDrawItem::Kind::Text ? item.text : std::string()));
  }
  return out;
}

TEST(UiDrawList, OrderedBySortingOrderThenDrawingOrder) {
  UiScene scene;
  // An empty layout takes the defaults of RectLayout, a centred 100 x 100 rectangle. Position is
  // of no interest in this test, only order.
  SceneObject* back = scene.AddRect("Back", scene.canvas, {});
  back->AddComponent<Image>();
  // One object with both an image and a label gives two items, the quad first, so that the text is
  // drawn over its own background.
  back->AddComponent<TextLabel>()->SetText("back");
  SceneObject* overlay = scene.AddRect("Overlay", scene.canvas, {});
  Canvas* own = overlay->AddComponent<Canvas>();
  own->overrideSorting = true;
  own->sortingOrder = 3;
  overlay->AddComponent<TextLabel>()->SetText("overlay");
  SceneObject* inherits = scene.AddRect("Inherits", overlay, {});
  inherits->AddComponent<Canvas>()->sortingOrder = -7;  // not overriding: draws at 3
  inherits->AddComponent<TextLabel>()->SetText("inherits");
  // Created after the overlay but expected before it in the list: sorting order 0 comes ahead of
  // 3, and drawing order decides only between items of equal order.
  SceneObject* front = scene.AddRect("Front", scene.canvas, {});
  front->AddComponent<TextLabel>()->SetText("front");

  const auto items = CollectUi(scene.world);
  EXPECT_EQ(Describe(items), (std::vector<std::string>{"quad 0 ", "text 0 back", "text 0 front",
                                                       "text 3 overlay", "text 3 inherits"}));
  // Drawing order must rise strictly within a run of equal sorting order. Across a change of
  // sorting order it may fall, so those neighbours are skipped.
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].sortingOrder == items[i - 1].sortingOrder) {
      EXPECT_GT(items[i].drawOrder, items[i - 1].drawOrder);
    }
  }
}

TEST(UiDrawList, OnlyLiveComponentsOnActiveUiObjects) {
  UiScene scene;
  scene.world.CreateObject("GateLabel")->AddComponent<TextLabel>()->SetText("+10");  // world space
  SceneObject* hidden = scene.AddRect("Hidden", scene.canvas, {});
  hidden->AddComponent<TextLabel>()->SetText("hidden");
  hidden->SetActive(false);
  SceneObject* off = scene.AddRect("Off", scene.canvas, {});
  off->AddComponent<TextLabel>()->SetText("off");
  off->GetComponent<TextLabel>()->SetEnabled(false);
  SceneObject* branch = scene.AddRect("Branch", scene.canvas, {});
  branch->AddComponent<Canvas>()->SetEnabled(false);  // a switched-off canvas hides its branch
  // The leaf and its label are themselves active and enabled; only the canvas above can keep it
  // out of the list.
  scene.AddRect("Leaf", branch, {})->AddComponent<TextLabel>()->SetText("leaf");
  scene.AddRect("Shown", scene.canvas, {})->AddComponent<TextLabel>()->SetText("shown");
  EXPECT_EQ(Describe(CollectUi(scene.world)), (std::vector<std::string>{"text 0 shown"}));
}

// The UI branches are kept between frames: every change of the scene's shape in between
// shows in the next list, into a list that is refilled in place.
TEST(UiDrawList, FollowsTheSceneFromFrameToFrame) {
  UiScene scene;
  std::vector<UiDrawItem> items;
  // Refills the same vector on every call, so an item left over from the previous state of the
  // scene would show up in the comparison.
  const auto list = [&] {
    CollectUi(scene.world, items);
    return Describe(items);
  };
  SceneObject* a = scene.AddRect("A", scene.canvas, {});
  a->AddComponent<TextLabel>()->SetText("a");
  EXPECT_EQ(list(), (std::vector<std::string>{"text 0 a"}));
  a->AddComponent<Image>();  // a component added: the image draws before the text
  EXPECT_EQ(list(), (std::vector<std::string>{"quad 0 ", "text 0 a"}));
  // Created without a parent, so no canvas is above it and its label stays out of the list until
  // it is moved under A.
  SceneObject* outside = scene.world.CreateObject("Outside");
  outside->AddComponent<TextLabel>()->SetText("moved in");
  EXPECT_EQ(list().size(), 2u) << "not UI yet";
  outside->SetParent(a);  // re-parented under the canvas
  EXPECT_EQ(list(), (std::vector<std::string>{"quad 0 ", "text 0 a", "text 0 moved in"}));
  SceneObject* top = scene.AddCanvasRoot("Top", 5);  // a second branch, later and higher
  scene.AddRect("T", top, {})->AddComponent<TextLabel>()->SetText("top");
  EXPECT_EQ(list(),
            (std::vector<std::string>{"quad 0 ", "text 0 a", "text 0 moved in", "text 5 top"}));
  top->GetComponent<Canvas>()->sortingOrder = -1;  // a value: read every frame
  EXPECT_EQ(list().front(), "text -1 top");
  // Takes the object moved in under A along with it, so three items go at once: A's quad, its text
  // and the child's text.
  scene.world.DestroyNow(a);
  EXPECT_EQ(list(), (std::vector<std::string>{"text -1 top"}));
  // Only the Canvas component is destroyed here. Its object stays in the scene and can still serve
  // as a parent.
  scene.world.DestroyNow(scene.canvas->GetComponent<Canvas>());  // no longer a branch
  top->SetParent(scene.canvas);  // now nested under a plain object: its own branch still
  EXPECT_EQ(list(), (std::vector<std::string>{"text -1 top"}));
}

TEST(UiDrawList, CarriesImageAndTextValuesInScreenPixels) {
  UiScene scene;
  // 375 / 750 gives a scale of 0.5, which every length checked below has to carry.
  PointerInput::Of(scene.world).SetScreenSize(Vec2(375, 667));  // half the reference width
  SceneObject* bar =
      scene.AddRect("Bar", scene.canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 40}});
  Image* image = bar->AddComponent<Image>();
  image->color = ColorRGBA{1, 0.5f, 0, 0.25f};
  image->filled = true;
  image->fillDirection = ImageFillDirection::TopToBottom;
  image->SetFillAmount(0.3f);
  TextLabel* label = bar->AddComponent<TextLabel>();
  label->SetText("Level 3");
  label->fontSize = 40;
  label->alignment = TextAlignment::Right;

  const auto items = CollectUi(scene.world);
  ASSERT_EQ(items.size(), 2u);
  const UiDrawItem& quad = items[0];
  EXPECT_EQ(quad.kind, UiDrawItem::Kind::Quad);
  // Position (100, 100) and size (200, 40) in reference units, each halved. The anchors and pivot
  // are all at the bottom left, so no other offset enters.
  EXPECT_EQ(quad.rect, (UiScreenRect{50, 50, 100, 20}));
  EXPECT_EQ(quad.color, (ColorRGBA{1, 0.5f, 0, 0.25f}));
  EXPECT_EQ(quad.sprite, nullptr);
  EXPECT_FLOAT_EQ(quad.fill, 0.3f);
  EXPECT_EQ(quad.direction, ImageFillDirection::TopToBottom);
  const UiDrawItem& text = items[1];
  EXPECT_EQ(text.kind, UiDrawItem::Kind::Text);
  EXPECT_EQ(text.text, "Level 3");
  // The font size is scaled like the rectangle: 40 * 0.5 = 20. A renderer using these items must
  // not scale it a second time.
  EXPECT_FLOAT_EQ(text.fontSize, 20.0f);
  EXPECT_EQ(text.alignment, TextAlignment::Right);
  // Both components sit on the same object, so their items share one rectangle.
  EXPECT_EQ(text.rect, quad.rect);
  // An image that is not filled draws whole, whatever its fill fraction.
  image->filled = false;
  // The fraction of 0.3 is still set on the image; with filled off, the item must report 1
  // instead. The list is collected again because the earlier items hold the old value.
  EXPECT_FLOAT_EQ(CollectUi(scene.world)[0].fill, 1.0f);
}

TEST(ImageFill, KeptWithinZeroAndOne) {
  struct Case {
    float given;
    float kept;
  };
  World world;
  Image* image = world.CreateObject("Bar")->AddComponent<Image>();
  // NaN needs a case of its own: every ordered comparison with it is false, so a plain clamp by
  // less-than tests can let it through. It must end as 0, an empty bar, while infinity ends as 1.
  for (const Case c : {Case{1.25f, 1.0f}, Case{-0.1f, 0.0f}, Case{0.4f, 0.4f}, Case{1.0f, 1.0f},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                       Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
    image->SetFillAmount(c.given);
    // This comparison also fails for a stored NaN, since NaN equals nothing.
    EXPECT_FLOAT_EQ(image->FillAmount(), c.kept) << "given " << c.given;
  }
}

}  // namespace
}  // namespace engine::ui_test
