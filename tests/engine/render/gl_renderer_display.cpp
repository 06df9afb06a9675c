// Pixel tests of the OpenGL ES 3 renderer in a real window (run under xvfb-run by CTest).
// Every test skips when no display can be opened.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/host/host.h"
#include "engine/render/camera_math.h"
#include "engine/render/file_bytes.h"
#include "engine/render/fog.h"
#include "engine/render/font_atlas.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"

namespace engine {
namespace {

constexpr int kTolerance = 3;  // per channel, out of 255: rounding and dithering

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Rounds to the nearest step, so 0.25 becomes 63.75 and then 64, where truncation would give 63.
Rgb Expected(ColorRGBA c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

::testing::AssertionResult Near(Rgb actual, Rgb expected) {
  if (std::abs(actual.r - expected.r) <= kTolerance &&
      std::abs(actual.g - expected.g) <= kTolerance &&
      std::abs(actual.b - expected.b) <= kTolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ") expected ("
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

Mat4 Place(Vec3 position, Vec3 scale) {
  // The scale applies to the model first and the translation after it, so scaling does not move
  // the object away from its position.
  return glm::scale(glm::translate(Mat4(1.0f), position), scale);
}

// Unlit, so the pixel shows the material colour itself and a test needs no light.
const RenderMaterial kUnlitWhite{{1, 1, 1, 1}, false, true};

// One window and context for the whole binary: GLFW allows one per process here.
class GlRendererDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HostOptions options;
    options.title = "render_display_tests";
    options.fontPath = MS_TEST_FONT;
    options.msaaSamples = 0;  // exact colours at edges are not tested, exact centres are
    options.vsync = false;
    HostCreateResult created = Host::Create(options);
    // Without a window the reason is kept and host_ stays null, which SetUp() turns into a skip
    // for each test instead of a failure.
    if (!created.host) {
      skipReason_ = new std::string(created.message);
      return;
    }
    // Ownership passes to the static pointer, and TearDownTestSuite() deletes it after the last
    // test.
    host_ = created.host.release();
  }

  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  void SetUp() override {
    if (host_ == nullptr) GTEST_SKIP() << "no display: " << (skipReason_ ? *skipReason_ : "");
    // The sizes are read from the window rather than assumed, so the tests choose their pixels as
    // fractions of them.
    width_ = static_cast<int>(host_->ScreenSize().x);
    height_ = static_cast<int>(host_->ScreenSize().y);
  }

  // A camera at the origin looking along +z, clearing to black.
  static CameraView Camera() {
    CameraView camera;
    camera.clear = {0, 0, 0, 1};
    camera.fovYDegrees = 60.0f;
    return camera;
  }

  // Draws and then copies the framebuffer into image_, which Pixel() reads. Each call replaces the
  // picture before it, so pixels have to be checked before the next Render().
  const RgbaImage& Render(const RenderFrame& frame) {
    host_->GetRenderer().Draw(frame, width_, height_);
    image_ = host_->ReadFramebuffer();
    return image_;
  }

  // x right, y up from the bottom-left, like the renderer's screen space.
  Rgb Pixel(int x, int y) const {
    // The image stores its top row first, so y is flipped: y = 0 reads the last row. Each pixel
    // takes four bytes, of which alpha is ignored.
    const std::size_t at = (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
    return {image_.rgba[at], image_.rgba[at + 1], image_.rgba[at + 2]};
  }
  Rgb Centre() const { return Pixel(width_ / 2, height_ / 2); }

  const RenderStats& Stats() const { return host_->GetRenderer().LastFrameStats(); }

  static Host* host_;
  static std::string* skipReason_;
  int width_ = 0;
  int height_ = 0;
  RgbaImage image_;
};

Host* GlRendererDisplay::host_ = nullptr;
std::string* GlRendererDisplay::skipReason_ = nullptr;

TEST_F(GlRendererDisplay, FogMatchesTheCpuFormulaInEveryMode) {
  struct Case {
    const char* what;
    FogMode mode;
    float density, start, end, depth;
  };
  // Halfway, at depth 20, the factor is (30 - 20) / 20 = 0.5, so white and the fog colour mix to
  // (0.6, 0.8, 0.95).
  const Case cases[] = {
      {"linear, halfway", FogMode::Linear, 0, 10, 30, 20},
      {"linear, beyond the end: fog colour", FogMode::Linear, 0, 10, 30, 45},
      {"linear, before the start: untouched", FogMode::Linear, 0, 10, 30, 5},
      {"exponential", FogMode::Exponential, 0.05f, 0, 0, 20},
      {"exponential squared", FogMode::ExponentialSquared, 0.05f, 0, 0, 15},
  };
  for (const Case& c : cases) {
    RenderFrame frame;
    frame.cameras.push_back(Camera());
    frame.fog = {true, {0.2f, 0.6f, 0.9f, 1}, c.mode, c.density, c.start, c.end};
    // A quad facing the camera and filling the view, at one view depth everywhere.
    frame.meshes.push_back(
        {PrimitiveMesh::Quad, kUnlitWhite, Place({0, 0, c.depth}, Vec3(200.0f))});
    Render(frame);
    EXPECT_TRUE(Near(Centre(), Expected(ApplyFog(frame.fog, {1, 1, 1, 1}, c.depth)))) << c.what;
    // The corner is farther from the camera in a straight line than the centre but has the same
    // view depth. Fog based on distance would make the two differ.
    EXPECT_TRUE(Near(Pixel(2, 2), Centre())) << c.what << ": the same depth fogs the same";
  }
}

TEST_F(GlRendererDisplay, AHigherDepthCameraDrawsOverALowerOne) {
  RenderFrame frame;
  CameraView top = Camera();
  top.depth = 1;
  top.clearColor = false;  // keeps the lower camera's picture, but not its depth
  // The mask has one bit per layer, and a mesh's last value is its layer. This camera sees just
  // the blue box on layer 1, the base camera just the green one on layer 0.
  top.cullingMask = 1u << 1;
  CameraView base = Camera();
  base.depth = 0;
  base.clear = {1, 0, 0, 1};
  base.cullingMask = 1u << 0;
  frame.cameras = {top, base};  // listed out of order on purpose
  frame.meshes.push_back({PrimitiveMesh::Box, RenderMaterial{{0, 1, 0, 1}, false, true},
                          Place({0, 0, 3}, Vec3(1)), 0});
  frame.meshes.push_back({PrimitiveMesh::Box, RenderMaterial{{0, 0, 1, 1}, false, true},
                          Place({0, 0, 20}, Vec3(2)), 1});
  Render(frame);
  // The far blue box is drawn after the near green one, over a cleared depth buffer.
  EXPECT_TRUE(Near(Centre(), {0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(2, 2), {255, 0, 0})) << "the lower camera's clear colour stays";
  EXPECT_EQ(Stats().cameras, 2);
}

TEST_F(GlRendererDisplay, ACameraClearsAndDrawsOnlyInsideItsViewport) {
  RenderFrame frame;
  CameraView full = Camera();
  full.clear = {1, 1, 0, 1};
  CameraView lower = Camera();
  lower.depth = 1;
  lower.viewport = {0, 0, 1, 0.5f};
  lower.clear = {0, 0, 1, 1};
  frame.cameras = {full, lower};
  Render(frame);
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 4), {0, 0, 255}));
  // An OpenGL clear ignores the viewport and is limited only by the scissor rectangle. Without
  // one, the second camera's blue would also wipe out the yellow upper half.
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ * 3 / 4), {255, 255, 0}));
}

TEST_F(GlRendererDisplay, ObjectsSharingAMaterialShowItsColourAndFollowItsChanges) {
  RenderMaterial shared{{0.8f, 0.3f, 0.2f, 1}};
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  // Light travelling along +z meets the boxes' camera-facing sides head on: ambient + light = 1.
  frame.light = {{0, 0, 1}, {0.75f, 0.75f, 0.75f, 1}, {0.25f, 0.25f, 0.25f, 1}};
  const Vec3 left{-2, 0, 10}, right{2, 0, 10};
  // Copies the current value of shared into both meshes on each call, so a changed colour reaches
  // the screen with the next draw().
  auto draw = [&] {
    frame.meshes = {{PrimitiveMesh::Box, shared, Place(left, Vec3(1))},
                    {PrimitiveMesh::Box, shared, Place(right, Vec3(1))}};
    Render(frame);
  };
  auto at = [&](Vec3 p) {
    // The optional is dereferenced unchecked, which holds because both boxes lie in front of the
    // camera.
    const Vec2 s = *WorldToScreen(frame.cameras[0], width_, height_, p);
    return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  draw();
  EXPECT_TRUE(Near(at(left), Expected(shared.color)));
  EXPECT_TRUE(Near(at(right), Expected(shared.color)));
  // Two boxes with the same mesh and material go out as one instanced draw.
  EXPECT_EQ(Stats().drawCalls, 1);
  shared.color = {0.1f, 0.7f, 0.4f, 1};
  draw();
  EXPECT_TRUE(Near(at(left), Expected(shared.color)));
  EXPECT_TRUE(Near(at(right), Expected(shared.color)));
}

TEST_F(GlRendererDisplay, AWholeSwarmIsOneInstancedDrawAndEveryMemberShows) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  const RenderMaterial member{{0.2f, 0.5f, 1.0f, 1}, false, true};
  std::vector<Vec3> positions;
  for (int i = 0; i < 251; ++i) {
    // Lays the members out in rows of 16. The integer division i / 16 gives the row, so member 250
    // sits in row 15, column 10. At 0.4 apart and scaled to 0.2, neighbours do not cover each
    // other.
    positions.push_back({(i % 16 - 7.5f) * 0.4f, (i / 16 - 7.5f) * 0.4f, 12.0f});
    frame.meshes.push_back({PrimitiveMesh::Capsule, member, Place(positions.back(), Vec3(0.2f))});
  }
  Render(frame);
  EXPECT_EQ(Stats().drawCalls, 1);
  EXPECT_EQ(Stats().meshInstances, 251);
  // The first, a middle and the last member: instance data cut short would lose the last one.
  for (int i : {0, 100, 250}) {
    const Vec2 s = *WorldToScreen(frame.cameras[0], width_, height_, positions[i]);
    EXPECT_TRUE(Near(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), Expected(member.color)))
        << i;
  }
}

TEST_F(GlRendererDisplay, TransparentSurfacesBlendBackToFront) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  // Listed from near to far, the reverse of what blending needs, so the renderer has to sort.
  // Blending red before green would give about (64, 128, 64) instead.
  frame.meshes = {
      {PrimitiveMesh::Quad, RenderMaterial{{1, 0, 0, 0.5f}, true, true},
       Place({0, 0, 10}, Vec3(200))},
      {PrimitiveMesh::Quad, RenderMaterial{{0, 1, 0, 0.5f}, true, true},
       Place({0, 0, 20}, Vec3(200))},
      {PrimitiveMesh::Quad, RenderMaterial{{0, 0, 1, 1}, false, true},
       Place({0, 0, 30}, Vec3(200))},
  };
  Render(frame);
  // Blue, then green at half over it, then red at half: (0.5, 0.25, 0.25).
  EXPECT_TRUE(Near(Centre(), {128, 64, 64}));
}

TEST_F(GlRendererDisplay, BackFacesAreCulledAndMirroredModelsStillShowTheirOutside) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  frame.cameras[0].clear = {0.5f, 0.5f, 0.5f, 1};
  // The camera sits inside this box and sees only back faces, so the grey clear colour has to
  // remain.
  frame.meshes.push_back(
      {PrimitiveMesh::Box, kUnlitWhite, Place({0, 0, 0}, Vec3(4))});  // around the camera
  Render(frame);
  EXPECT_TRUE(Near(Centre(), {128, 128, 128})) << "the inside of a box is not drawn";

  // The negative x scale mirrors the box and reverses the winding of its triangles. Unless the
  // renderer allows for that, culling would remove the outside and leave the inside.
  frame.meshes = {{PrimitiveMesh::Box, RenderMaterial{{1, 0.5f, 0, 1}, false, true},
                   Place({0, 0, 10}, {-2, 2, 2})}};
  Render(frame);
  EXPECT_TRUE(Near(Centre(), {255, 128, 0}));
}

TEST_F(GlRendererDisplay, UiDrawsBySortingOrderOverTheSceneWithFill) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  UiQuad lowerHalf;
  lowerHalf.rect = {0, 0, w, h / 2};
  lowerHalf.color = {1, 1, 1, 1};
  lowerHalf.sortingOrder = 1;
  UiQuad everything;
  // Covers the whole screen and is listed after lowerHalf, yet has to end up beneath it, because
  // the sorting order decides and not the place in the list.
  everything.rect = {0, 0, w, h};
  everything.color = {1, 0, 0, 1};
  UiQuad bar;  // a half-filled bar over the upper half
  bar.rect = {0, h * 0.6f, w, h * 0.2f};
  bar.color = {0, 1, 0, 1};
  bar.fill = 0.5f;
  bar.sortingOrder = 2;
  frame.ui = {lowerHalf, everything, bar};
  Render(frame);
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 4), {255, 255, 255}));
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ * 9 / 10), {255, 0, 0}));
  // The bar spans 0.6 to 0.8 of the height, so 0.7 is inside it. Fill 0.5 keeps its left half: a
  // quarter across is green, three quarters across shows the red behind it.
  EXPECT_TRUE(Near(Pixel(width_ / 4, height_ * 7 / 10), {0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(width_ * 3 / 4, height_ * 7 / 10), {255, 0, 0})) << "beyond the fill";
  EXPECT_EQ(Stats().drawCalls, 1) << "flat quads share one draw";
}

TEST_F(GlRendererDisplay, TextsInkOnlyTheirPlace) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  UiText text;
  text.utf8 = "+88";
  text.rect = {0, 0, static_cast<float>(width_), static_cast<float>(height_) / 2};
  text.fontSizePx = static_cast<float>(height_) / 8;
  text.color = {1, 1, 1, 1};
  frame.ui.push_back(text);
  TextDraw3D label;
  label.utf8 = "x2";
  // Raised to y = 2 so that the label stays in the upper half, while the UI text's rectangle is
  // the lower half. That makes the two easy to tell apart.
  label.model = Place({0, 2, 10}, Vec3(1));
  label.size = 2.0f;
  label.color = {0, 1, 0, 1};
  frame.texts.push_back(label);
  Render(frame);
  int white = 0, green = 0, stray = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Rgb p = Pixel(x, y);
      // The conditional picks which counter to increment: white belongs below the middle, and
      // green, in the next line, above it. Blended edge pixels mostly miss both thresholds and are
      // not counted.
      if (p.r > 200 && p.g > 200 && p.b > 200) (y < height_ / 2 ? white : stray)++;
      if (p.g > 200 && p.r < 60 && p.b < 60) (y > height_ / 2 ? green : stray)++;
    }
  }
  // The lower limits guard against a blank picture, which would pass the stray check on its own.
  EXPECT_GT(white, 200);
  EXPECT_GT(green, 200);
  EXPECT_EQ(stray, 0);
}

TEST_F(GlRendererDisplay, CountsTheDrawCallsTheHeadlessRendererPredicts) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  CameraView second = Camera();
  second.depth = 3;
  second.clearColor = false;
  second.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
  frame.cameras.push_back(second);
  // Mesh kind, transparency and lighting change at different intervals, and every object has its
  // own depth. This mix puts both the grouping into draws and the sorting of transparent objects
  // to the test.
  for (int i = 0; i < 40; ++i) {
    const auto mesh = static_cast<PrimitiveMesh>(i % kPrimitiveMeshCount);
    frame.meshes.push_back(
        {mesh, RenderMaterial{{1, 1, 1, (i % 3 == 0) ? 0.5f : 1.0f}, i % 3 == 0, i % 2 == 0},
         Place({i % 5 - 2.0f, i / 10 - 2.0f, 8.0f + i}, Vec3(0.5f))});
  }
  TextDraw3D label;
  label.utf8 = "+5";
  label.model = Place({0, 0, 6}, Vec3(1));
  frame.texts.push_back(label);
  frame.ui.push_back(UiQuad{{10, 10, 50, 50}});
  UiText text;
  text.utf8 = "Level 1";
  text.rect = {0, 0, 100, 40};
  frame.ui.push_back(text);
  frame.debugOverlay = true;
  frame.debugLines.push_back({{-1, 0, 5}, {1, 0, 5}, {1, 0, 1, 1}});
  Render(frame);
  NullRenderer headless;
  headless.Draw(frame, width_, height_);
  // NullRenderer works out its statistics without a GPU, and every field must agree. A change to
  // how one renderer groups its draws therefore has to be made in the other as well.
  EXPECT_EQ(Stats(), headless.LastFrameStats());
}

TEST_F(GlRendererDisplay, ScreenshotWritesAPngOfTheFramebuffer) {
  RenderFrame frame;
  frame.cameras.push_back(Camera());
  Render(frame);
  const std::string path =
      (std::filesystem::temp_directory_path() / "ms_render_display_shot.png").string();
  std::string error;
  ASSERT_TRUE(host_->Screenshot(path, &error)) << error;
  // Reading the file back and decoding it proves that it is a complete image of the framebuffer's
  // size; the pixels are not compared.
  const auto bytes = ReadFileBytes(path, &error);
  ASSERT_TRUE(bytes) << error;
  const auto decoded = DecodeImage(*bytes, path, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, width_);
  EXPECT_EQ(decoded->height, height_);
  std::remove(path.c_str());
}

// Baking needs no display, only the font file.
TEST(BakeFontAtlas, BakesEveryPrintableAsciiGlyphWithUnitLineHeight) {
  std::string error;
  const auto bytes = ReadFileBytes(MS_TEST_FONT, &error);
  if (!bytes) GTEST_SKIP() << error;
  const auto atlas = BakeFontAtlas(*bytes, MS_TEST_FONT, {}, &error);
  ASSERT_TRUE(atlas) << error;
  // The descent is negative, so the difference is the full line height. At 1, glyph metrics can be
  // multiplied by a font size directly.
  EXPECT_NEAR(atlas->ascent - atlas->descent, 1.0f, 1e-3f);
  // Runs from space to tilde, leaving out the control character 0x7F. Space has to be present too,
  // with a positive advance.
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const Glyph* glyph = atlas->Find(c);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->codepoint, c);
    EXPECT_GT(glyph->advance, 0.0f);
    EXPECT_LE(glyph->u1, 1.0f);
    EXPECT_LE(glyph->v1, 1.0f);
  }
  // Kerning pairs are ordered by first and then second character, an order that ParseFontAtlas
  // insists on when it loads an atlas.
  EXPECT_TRUE(std::is_sorted(atlas->kerning.begin(), atlas->kerning.end(),
                             [](const auto& a, const auto& b) {
                               return std::pair{a.first, a.second} < std::pair{b.first, b.second};
                             }));
  // Turns the solid spot's texture coordinates into a byte index. The row is cut to a whole number
  // before it is multiplied by the width; otherwise its fraction would shift the column.
  const std::size_t solid = static_cast<std::size_t>(atlas->solidV * atlas->height) * atlas->width +
                            static_cast<std::size_t>(atlas->solidU * atlas->width);
  EXPECT_EQ(atlas->distance[solid], 255);
}

}  // namespace
}  // namespace engine
