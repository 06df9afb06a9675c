// The loading screen's sprite sequence: one frame every 0.03 s, sprite 0 again when the
// index reaches the number of sprites (the time beyond the cycle is dropped).
#include "ui/loading_ui.h"

#include <gtest/gtest.h>

#include "engine/assets/sprite.h"
#include "engine/ui/image.h"
#include "tests/support/one_step.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class LoadingUITest : public UiFixture {
 protected:
  LoadingUI& Loading() {
    Root().ShowLoadingUI();
    LoadingUI* loading = Root().FindUI<LoadingUI>();
    EXPECT_NE(loading, nullptr);
    return *loading;
  }
  // The index in loadImages of the sprite on show.
  int Shown(const LoadingUI& loading) {
    for (size_t i = 0; i < loading.loadImages.size(); ++i) {
      if (loading.loadingImage->sprite == loading.loadImages[i]) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(LoadingUITest, ThreeSpritesAtAQuarterOfAFramePeriodShowSpriteZeroTwiceAtEachWrap) {
  LoadingUI& loading = Loading();
  ASSERT_EQ(loading.loadImages.size(), 3u);
  EXPECT_EQ(Shown(loading), 0);  // Show shows the first frame at once
  std::vector<int> frames;
  for (int i = 0; i < 9; ++i) {
    test_support::TickOneStep(world, 0.025f);
    frames.push_back(Shown(loading));
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 0, 1, 2, 0, 0}));
}

TEST_F(LoadingUITest, ZeroFrameTimeKeepsTheSprite) {
  LoadingUI& loading = Loading();
  test_support::TickOneStep(world, 0.035f);
  ASSERT_EQ(Shown(loading), 1);
  // A display frame of 0 runs no step; a step of frame time 0 (the sprite pass called with
  // 0) keeps the sprite too.
  for (int i = 0; i < 3; ++i) test_support::TickOneStep(world, 0.0f);
  EXPECT_EQ(Shown(loading), 1);
  for (int i = 0; i < 3; ++i) loading.UpdateAni(0.0f);
  EXPECT_EQ(Shown(loading), 1);
}

TEST_F(LoadingUITest, HiddenItStandsStillAndShowRestartsAtSpriteZero) {
  LoadingUI& loading = Loading();
  test_support::TickOneStep(world, 0.065f);
  ASSERT_EQ(Shown(loading), 2);
  Root().HideLoadingUI();
  test_support::TickOneStep(world, 0.025f);
  EXPECT_EQ(Shown(loading), 2);
  Root().ShowLoadingUI();
  EXPECT_EQ(Shown(loading), 0);
  test_support::TickOneStep(world, 0.025f);
  EXPECT_EQ(Shown(loading), 0);
  test_support::TickOneStep(world, 0.025f);
  EXPECT_EQ(Shown(loading), 1);
}

TEST_F(LoadingUITest, WithoutSpritesTheImageKeepsWhatItHas) {
  LoadingUI& loading = Loading();
  const auto before = loading.loadingImage->sprite;
  loading.loadImages.clear();
  loading.UpdateAni(0.1f);
  test_support::TickOneStep(world, kFrame);
  EXPECT_EQ(loading.loadingImage->sprite, before);
}

}  // namespace
}  // namespace ui_test
