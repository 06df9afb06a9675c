#include "engine/render/drawing_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr float kOnTime = 1.0f / 60.0f;

// Feeds `frames` frames of `seconds` each; the ratio after each change.
std::vector<float> Feed(DrawingScale& scale, int frames, float seconds) {
  std::vector<float> changes;
  for (int i = 0; i < frames; ++i) {
    if (scale.AddFrame(seconds)) changes.push_back(scale.Ratio());
  }
  return changes;
}

TEST(DrawingScale, StartsAtTheDeviceRatioCappedAtTwo) {
  const float cases[][2] = {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 2.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}};
  for (const auto& c : cases) {
    DrawingScale scale;
    scale.SetDeviceRatio(c[0]);
    EXPECT_FLOAT_EQ(scale.Ratio(), c[1]) << c[0];
  }
}

TEST(DrawingScale, StepsDownWhileLateAndStopsAtTheFloor) {
  DrawingScale scale;
  scale.SetDeviceRatio(3.0f);
  const std::vector<float> changes = Feed(scale, 30 * 20, 1.0f / 15.0f);
  ASSERT_FALSE(changes.empty());
  EXPECT_FLOAT_EQ(changes.front(), 1.6f);
  EXPECT_FLOAT_EQ(scale.Ratio(), 1.0f);
  // One slow frame in a window is not a slow window.
  DrawingScale steady;
  steady.SetDeviceRatio(2.0f);
  for (int i = 0; i < 300; ++i) EXPECT_FALSE(steady.AddFrame(i % 10 == 0 ? 0.1f : kOnTime));
  EXPECT_FLOAT_EQ(steady.Ratio(), 2.0f);
}

TEST(DrawingScale, ComesBackUpWhenOnTimeButNotToARatioThatWasLate) {
  DrawingScale scale;
  scale.SetDeviceRatio(2.0f);
  Feed(scale, 30 * 3, 1.0f / 30.0f);  // three late windows: 2 → 1.6 → 1.28 → 1.024
  EXPECT_NEAR(scale.Ratio(), 1.024f, 1e-4f);
  Feed(scale, 30 * 8, kOnTime);  // on time long enough: one step up
  EXPECT_NEAR(scale.Ratio(), 1.1264f, 1e-4f);
  Feed(scale, 30, 1.0f / 30.0f);  // late again at once: the raise is blamed
  const float settled = scale.Ratio();
  EXPECT_LT(settled, 1.1264f);
  EXPECT_TRUE(Feed(scale, 30 * 40, kOnTime).size() <= 1u) << "no swinging";
  EXPECT_LE(scale.Ratio(), 1.1264f / 1.1f + 1e-4f);
}

}  // namespace
}  // namespace engine
