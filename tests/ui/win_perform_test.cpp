// The closing performance: the mask fades from opaque to clear on its own material copy
// while the camera zooms from 75 to 60 degrees, and one figure is shown.
#include "ui/win_perform.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "tests/support/one_step.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Checks the closing performance by instantiating its prefab in the fixture's world, calling Show
// and Hide on the resulting instance, and reading back mask alpha, camera angle and figure
// activity. Time moves only when a test ticks the world, except that Show itself runs the first
// step, so the step length has to be set before Show. The last test builds a separate world for
// each part it unsets, leaving the fixture's own instance intact.
class WinPerformTest : public UiFixture {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs with perform still
    // null.
    ASSERT_NE(engine::InstantiatePath(world, "Prefab/WinPerform"), nullptr);
    perform = &WinPerform::Instance();
  }
  engine::ColorRGBA MaskColour() const { return perform->Mask->GetMaterial()->color; }
  // Gives the index of the active figure, or -1 when none or several are active, so one check
  // covers both failures.
  int ShownFigure() const {
    int shown = -1;
    int count = 0;
    for (size_t i = 0; i < perform->Babys->ChildCount(); ++i) {
      if (perform->Babys->Child(i)->ActiveSelf()) {
        shown = static_cast<int>(i);
        ++count;
      }
    }
    return count == 1 ? shown : -1;
  }
  WinPerform* perform = nullptr;
};

TEST_F(WinPerformTest, FadesTheMaskAndZoomsOverOneSecond) {
  engine::MeshRenderer& other =
      *world.FindObjectByName("Other", true)->GetComponent<engine::MeshRenderer>();
  world.SetStepLength(0.25f);  // the first step runs inside Show with this frame time
  perform->Show();
  EXPECT_TRUE(perform->Root->ActiveSelf());
  // Authored red at alpha 0.3; opaque at once, then a quarter of the fade in the first step.
  EXPECT_FLOAT_EQ(MaskColour().r, 1.0f);
  EXPECT_FLOAT_EQ(MaskColour().a, 0.75f);
  test_support::TickOneStep(world, 0.25f);
  EXPECT_FLOAT_EQ(MaskColour().a, 0.5f);
  // Halfway through the fade the angle is halfway too: 75 - 0.5 * 15 = 67.5.
  EXPECT_FLOAT_EQ(perform->Camera->fieldOfView, 67.5f);
  test_support::TickOneStep(world, 0.25f);
  test_support::TickOneStep(world, 0.25f);
  EXPECT_FLOAT_EQ(MaskColour().a, 0.0f);
  test_support::TickOneStep(world, 0.25f);  // completion
  EXPECT_EQ(MaskColour(), (engine::ColorRGBA{1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(perform->Camera->fieldOfView, 60.0f);
  // The authored material that another renderer shares keeps its colour.
  EXPECT_FLOAT_EQ(other.SharedMaterial()->color.a, 0.3f);
  EXPECT_TRUE(perform->Mask->HasPrivateMaterial());
}

TEST_F(WinPerformTest, HidingDuringTheFadeLetsTheFadeFinish) {
  world.SetStepLength(0.1f);
  perform->Show();
  test_support::TickOneStep(world, 0.1f);
  perform->Hide();
  EXPECT_FALSE(perform->Root->ActiveSelf());
  // With the step inside Show and the one before Hide this makes 14 steps of 0.1, or 1.4 seconds,
  // enough to outlast the one-second fade.
  for (int i = 0; i < 12; ++i) test_support::TickOneStep(world, 0.1f);
  EXPECT_FLOAT_EQ(MaskColour().a, 0.0f);
  EXPECT_FLOAT_EQ(perform->Camera->fieldOfView, 60.0f);
}

TEST_F(WinPerformTest, ShowsExactlyOneFigureEachEquallyLikely) {
  ASSERT_EQ(perform->Babys->ChildCount(), 4u);
  std::array<int, 4> counts{};
  constexpr int kShows = 4000;
  for (int i = 0; i < kShows; ++i) {
    // No tick separates the shows, so each one must itself switch off the figure left by the last,
    // or ShownFigure gives -1.
    perform->Show();
    const int shown = ShownFigure();
    ASSERT_GE(shown, 0) << "show " << i;
    ++counts[static_cast<size_t>(shown)];
  }
  for (int c : counts) {
    // Each count may stray 200 from 1000, about seven standard deviations for a fair draw, so
    // chance alone practically never fails this.
    EXPECT_NEAR(c, kShows / 4, kShows / 20) << "a figure shown " << c << " times in " << kShows;
  }
}

TEST_F(WinPerformTest, ASingleFigureIsAlwaysShownAndNoFigureIsHarmless) {
  engine::SceneObject& babys = *perform->Babys;
  while (babys.ChildCount() > 1) world.DestroyNow(babys.Child(babys.ChildCount() - 1));
  // Starts the lone figure inactive, so that Show has to switch it on.
  babys.Child(0)->SetActive(false);
  for (int i = 0; i < 5; ++i) {
    perform->Show();
    EXPECT_EQ(ShownFigure(), 0);
  }
  world.DestroyNow(babys.Child(0));
  perform->Show();
  EXPECT_TRUE(perform->Root->ActiveSelf());
}

// Each part left unset: Show and Hide skip it, do the rest, and say once what is missing.
TEST_F(WinPerformTest, AMissingPartIsSkippedWithOneLine) {
  const char* const parts[] = {"Root", "Babys", "Mask", "Camera"};
  for (const char* part : parts) {
    SCOPED_TRACE(part);
    engine::World fresh;
    // Shares the fixture's resource root, so the prefab path resolves in the new world as well.
    engine::Resources::Of(fresh).SetRoot(engine::Resources::Of(world).Root());
    ASSERT_NE(engine::InstantiatePath(fresh, "Prefab/WinPerform"), nullptr);
    WinPerform& p = WinPerform::Instance();
    const std::string name = part;
    if (name == "Root") p.Root = nullptr;
    if (name == "Babys") p.Babys = nullptr;
    if (name == "Mask") p.Mask = nullptr;
    if (name == "Camera") p.Camera = nullptr;
    // Capture spans both shows and the hide, so the single expected line also proves that the
    // second Show does not repeat it.
    engine::ScopedLogCapture log;
    EXPECT_NO_THROW(p.Show());
    if (p.Root) {
      EXPECT_TRUE(p.Root->ActiveSelf());
    }
    if (p.Mask) {
      // The step inside Show takes one frame time off a one-second fade that starts opaque.
      EXPECT_FLOAT_EQ(p.Mask->GetMaterial()->color.a, 1.0f - fresh.FrameTime());
    }
    // Forty steps of 0.05 make two seconds, twice the length of the zoom.
    for (int i = 0; i < 40; ++i) fresh.Tick(0.05f);
    if (p.Camera) {
      EXPECT_FLOAT_EQ(p.Camera->fieldOfView, 60.0f);
    }
    EXPECT_NO_THROW(p.Hide());
    if (p.Root) {
      EXPECT_FALSE(p.Root->ActiveSelf());
    }
    EXPECT_NO_THROW(p.Show());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WinPerform on \"WinPerform\": " + name +
                                                     " not set; the missing parts are skipped"}));
  }
}

}  // namespace
}  // namespace ui_test
