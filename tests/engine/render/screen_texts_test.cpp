// Texts kept apart on the screen: which world labels a frame keeps and where texts land.
#include "engine/render/screen_texts.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

constexpr int kSize = 400;

// Every glyph is a 0.5 x 1 box on the baseline: a label of n glyphs at size s is 0.5 n s wide.
const FontAtlas& BoxFont() {
  static const FontAtlas font = [] {
    FontAtlas f;
    f.width = f.height = 4;
    f.distance.assign(16, 255);
    f.ascent = 0.8f;
    f.descent = -0.2f;
    f.glyphs = {{'1', 0.5f, 0.0f, -0.2f, 0.5f, 0.8f, 0, 0, 1, 1},  // sorted by code point
                {'2', 0.5f, 0.0f, -0.2f, 0.5f, 0.8f, 0, 0, 1, 1},
                {'?', 0.5f, 0.0f, -0.2f, 0.5f, 0.8f, 0, 0, 1, 1}};
    return f;
  }();
  return font;
}

// One camera at the origin looking along +z over the whole 400 x 400 screen.
RenderFrame FrameWithCamera() {
  RenderFrame frame;
  CameraView camera;
  camera.fovYDegrees = 60.0f;
  camera.cullingMask = ~(LayerMask{1} << 5);
  frame.cameras.push_back(camera);
  return frame;
}

TextDraw3D Label(std::string text, Vec3 at, bool overlay = false, int layer = 0) {
  TextDraw3D label;
  label.utf8 = std::move(text);
  label.model = glm::translate(Mat4(1.0f), at);
  label.size = 1.0f;
  label.color = {1, 1, 1, 1};
  label.overlay = overlay;
  label.layer = layer;
  return label;
}

std::vector<std::string> Texts(const RenderFrame& frame) {
  std::vector<std::string> texts;
  for (const TextDraw3D& t : frame.texts) texts.push_back(t.utf8);
  return texts;
}

TEST(ScreenTexts, ProjectsAWorldLabelAroundWhereItStands) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("12", {0, 0, 10}));
  const auto boxes = ScreenTextBoxes(frame, BoxFont(), kSize, kSize);
  ASSERT_EQ(boxes.size(), 1u);
  // 1 unit wide at 10 units with a 60° field of view: 200 / (10 tan 30°) ≈ 34.6 pixels.
  EXPECT_NEAR(boxes[0].rect.width, 34.64f, 0.1f);
  EXPECT_NEAR(boxes[0].rect.x + boxes[0].rect.width * 0.5f, 200.0f, 0.1f);
  EXPECT_NEAR(boxes[0].depth, 10.0f, 1e-4f);
}

TEST(ScreenTexts, OfTwoLabelsThatMeetTheNearerStays) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 20}));
  frame.texts.push_back(Label("2", {0.2f, 0, 10}));
  frame.texts.push_back(Label("11", {6, 0, 20}));  // elsewhere on the screen
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"2", "11"}));
}

TEST(ScreenTexts, AnOverlayLabelStaysOverANearerOne) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 5}));
  frame.texts.push_back(Label("2", {0, 0, 10}, /*overlay=*/true));
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"2"}));
}

TEST(ScreenTexts, AnOverlayLabelUnderAUiTextGoes) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 10}, /*overlay=*/true));
  frame.texts.push_back(Label("2", {0, -4, 10}, /*overlay=*/true));  // clear of the text
  UiText text;
  text.utf8 = "12";
  text.rect = {150, 180, 100, 40};
  text.fontSizePx = 30.0f;
  text.color = {1, 1, 1, 1};
  frame.ui.emplace_back(text);
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"2"}));
}

TEST(ScreenTexts, ACameraClearedOverByALaterOneShowsNoLabel) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 10}));
  CameraView later;  // a set piece's camera drawn after the first, over the whole screen
  later.depth = 5;
  later.cullingMask = LayerMask{1} << 5;
  frame.cameras.push_back(later);
  EXPECT_TRUE(ScreenTextBoxes(frame, BoxFont(), kSize, kSize).empty());
  frame.cameras[1].clearColor = false;  // drawn on top without clearing: the label shows
  EXPECT_EQ(ScreenTextBoxes(frame, BoxFont(), kSize, kSize).size(), 1u);
  frame.cameras[1].clearColor = true;
  frame.cameras[1].viewport = {0.5f, 0.0f, 0.5f, 1.0f};  // clears only the right half
  EXPECT_EQ(ScreenTextBoxes(frame, BoxFont(), kSize, kSize).size(), 1u);
}

TEST(ScreenTexts, UiTextsAndSolidUiQuadsHideTheLabelsUnderThem) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 10}));     // the centre, under the UI text
  frame.texts.push_back(Label("2", {0, 5.2f, 10}));  // near the top, under the bar
  frame.texts.push_back(Label("11", {0, -4, 10}));   // free
  UiText text;
  text.utf8 = "12";
  text.rect = {150, 180, 100, 40};
  text.fontSizePx = 30.0f;
  text.color = {1, 1, 1, 1};
  frame.ui.emplace_back(text);
  UiQuad bar;
  bar.rect = {0, 360, 400, 40};
  bar.color = {0, 0, 0, 0.5f};
  frame.ui.emplace_back(bar);
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"11"}));
}

TEST(ScreenTexts, AScreenThatDimsTheWorldTakesEveryLabelAway) {
  for (const float alpha : {0.2f, 0.7f}) {
    RenderFrame frame = FrameWithCamera();
    frame.texts.push_back(Label("1", {0, 0, 10}));
    UiQuad dim;
    dim.rect = {0, 0, kSize, kSize};
    dim.color = {0, 0, 0, alpha};
    frame.ui.emplace_back(dim);
    DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
    EXPECT_EQ(frame.texts.size(), alpha < 0.5f ? 1u : 0u) << "dimming alpha " << alpha;
  }
}

TEST(ScreenTexts, LabelsNoCameraShowsAndLabelsBehindTheCameraAreNotMeasured) {
  RenderFrame frame = FrameWithCamera();
  frame.texts.push_back(Label("1", {0, 0, 10}, false, /*layer=*/5));  // culled by the camera
  frame.texts.push_back(Label("2", {0, 0, -10}));                     // behind it
  EXPECT_TRUE(ScreenTextBoxes(frame, BoxFont(), kSize, kSize).empty());
  frame.texts.push_back(Label("1", {0, 0, 10}));
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(frame.texts.size(), 3u);
}

TEST(ScreenTexts, AnOverlayLabelLeavingTheScreenIsMovedBackAndCutLabelsGo) {
  RenderFrame frame = FrameWithCamera();
  // 10 units away the screen spans about ±5.77 units; both labels stick out on the left.
  frame.texts.push_back(Label("12", {-5.8f, 0, 10}, /*overlay=*/true));
  frame.texts.push_back(Label("11", {-5.8f, 3, 10}));
  frame.texts.push_back(Label("1", {0, 3, 10}));  // whole, stays
  DeclutterWorldTexts(frame, BoxFont(), kSize, kSize);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"12", "1"}));
  const auto boxes = ScreenTextBoxes(frame, BoxFont(), kSize, kSize);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(boxes[0].rect.x, 0.0f, 0.05f);               // moved just inside the left edge
  EXPECT_NEAR(boxes[0].rect.width, 34.64f * 1.44f, 0.1f);  // with its plate
  EXPECT_FALSE(boxes[0].cutAtSide);
}

TEST(ScreenTexts, RectsOverlapOnlyWhenTheyShareAnArea) {
  const ScreenRect a{0, 0, 10, 10};
  EXPECT_TRUE(RectsOverlap(a, {5, 5, 10, 10}));
  EXPECT_FALSE(RectsOverlap(a, {10, 0, 10, 10}));  // sharing an edge
  EXPECT_FALSE(RectsOverlap(a, {9.6f, 0, 10, 10}, 0.5f));
  EXPECT_FALSE(RectsOverlap(a, {0, 20, 10, 10}));
}

}  // namespace
}  // namespace engine
