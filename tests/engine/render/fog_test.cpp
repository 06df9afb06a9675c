/*
 * Checks the fog formulas that run on the CPU. FogFactor turns a view depth into the share of the
 * surface colour that remains, 1 for clear and 0 for fully fogged, and ApplyFog uses that share to
 * mix a colour with the fog colour.
 */
#include "engine/render/fog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

FogSettings Fog(FogMode mode, float density, float start, float end) {
  FogSettings fog;
  fog.enabled = true;
  fog.mode = mode;
  fog.density = density;
  fog.start = start;
  fog.end = end;
  return fog;
}

struct FogCase {
  const char* what;
  FogSettings fog;
  float depth;
  float expected;
};

TEST(FogFactor, FollowsEachModesFormula) {
  // Linear fog is (end - depth) / (end - start), held within 0 to 1: at depth 15, (30 - 15) / 20 =
  // 0.75. Equal start and end would divide by zero, so they act as a wall. The squared mode at
  // depth 10 gives exp(-(0.05 * 10)^2) = exp(-0.25).
  const FogCase cases[] = {
      {"linear before start", Fog(FogMode::Linear, 0, 10, 30), 5, 1.0f},
      {"linear at start", Fog(FogMode::Linear, 0, 10, 30), 10, 1.0f},
      {"linear a quarter in", Fog(FogMode::Linear, 0, 10, 30), 15, 0.75f},
      {"linear at end", Fog(FogMode::Linear, 0, 10, 30), 30, 0.0f},
      {"linear beyond end", Fog(FogMode::Linear, 0, 10, 30), 500, 0.0f},
      {"linear behind camera", Fog(FogMode::Linear, 0, 10, 30), -5, 1.0f},
      {"linear wall before", Fog(FogMode::Linear, 0, 20, 20), 19.9f, 1.0f},
      {"linear wall at", Fog(FogMode::Linear, 0, 20, 20), 20, 0.0f},
      {"exponential", Fog(FogMode::Exponential, 0.05f, 0, 0), 20, std::exp(-1.0f)},
      {"exponential at camera", Fog(FogMode::Exponential, 0.05f, 0, 0), 0, 1.0f},
      {"exponential squared", Fog(FogMode::ExponentialSquared, 0.05f, 0, 0), 20, std::exp(-1.0f)},
      {"exponential squared near", Fog(FogMode::ExponentialSquared, 0.05f, 0, 0), 10,
       std::exp(-0.25f)},
  };
  for (const FogCase& c : cases)
    EXPECT_NEAR(FogFactor(c.fog, c.depth), c.expected, 1e-6f) << c.what;
}

TEST(FogFactor, SwitchedOffFogLeavesColoursAlone) {
  // With the switch on, depth 1000 would be far beyond the end and fully fogged.
  FogSettings fog = Fog(FogMode::Linear, 0, 0, 1);
  fog.enabled = false;
  EXPECT_EQ(FogFactor(fog, 1000.0f), 1.0f);
}

TEST(ApplyFog, MixesTowardsTheFogColourAndKeepsAlpha) {
  FogSettings fog = Fog(FogMode::Linear, 0, 0, 100);
  fog.color = {0.0f, 0.5f, 1.0f, 1.0f};
  const ColorRGBA out = ApplyFog(fog, {1.0f, 1.0f, 0.0f, 0.25f}, 75.0f);  // f = 0.25
  // A quarter of the surface plus three quarters of the fog: green is 0.25 * 1 + 0.75 * 0.5 =
  // 0.625.
  EXPECT_NEAR(out.r, 0.25f, 1e-6f);
  EXPECT_NEAR(out.g, 0.625f, 1e-6f);
  EXPECT_NEAR(out.b, 0.75f, 1e-6f);
  EXPECT_EQ(out.a, 0.25f);
}

}  // namespace
}  // namespace engine
