// Drawing between steps: on a 144 Hz display the world runs its 60 steps a second, so a
// display frame holds no step or one; drawn at StepAlpha() the view still glides on by the
// same distance every frame, where drawing the last step alone stutters.
#include <algorithm>
#include <vector>

#include "engine/components/camera.h"
#include "engine/runtime/render_interpolation.h"
#include "whole_game.h"

namespace e2e {
namespace {

struct Advances {
  std::vector<float> drawn;    // at the display's place between the last two steps
  std::vector<float> stepped;  // at the last step
};

// How unevenly a sequence of per-frame advances runs: the largest advance over the smallest.
float Unevenness(const std::vector<float>& advances) {
  const auto [least, most] = std::minmax_element(advances.begin(), advances.end());
  return *least > 0.0f ? *most / *least : 1e9f;
}

TEST_F(WholeGame, TheViewAdvancesEvenlyOnA144HzDisplay) {
  BootWithBot(Options(), BotOptions{});
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 10.0));
  Frames(30);  // into the straight run, the camera at the swarm's pace
  World().SetStepLength(1.0f / 60.0f);
  engine::RenderInterpolation& drawing = engine::RenderInterpolation::Of(World());
  for (int i = 0; i < 3; ++i) app_->Frame(1.0f / 60.0f);  // two steps of poses kept

  const engine::SceneObject& camera = Game::Instance()->Camera()->Owner();
  const auto z_at = [&](float alpha) {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    drawing.PoseAt(camera, alpha, position, rotation);
    return position.z;
  };
  Advances a;
  float drawn_before = z_at(World().StepAlpha());
  float stepped_before = z_at(1.0f);
  for (int frame = 0; frame < 144; ++frame) {  // one second of display frames
    app_->Frame(1.0f / 144.0f);
    const float drawn = z_at(World().StepAlpha());
    const float stepped = z_at(1.0f);
    a.drawn.push_back(drawn - drawn_before);
    a.stepped.push_back(stepped - stepped_before);
    drawn_before = drawn;
    stepped_before = stepped;
  }
  ASSERT_EQ(State(), Game::State::Runing) << "the run must last the whole second";
  // The last step alone: frames with no step stand still, the others jump a whole step.
  EXPECT_GT(std::count(a.stepped.begin(), a.stepped.end(), 0.0f), 40);
  // Drawn between the steps: every frame moves on, by nearly the same distance.
  EXPECT_LT(Unevenness(a.drawn), 1.3f) << "smallest to largest advance of the view";
  float total = 0.0f;
  for (float d : a.drawn) total += d;
  std::printf(
      "view advance per 144 Hz frame: mean %.4f, largest/smallest %.3f drawn between "
      "steps, %zu of 144 frames standing still when drawn at the last step\n",
      static_cast<double>(total / 144.0f), static_cast<double>(Unevenness(a.drawn)),
      static_cast<size_t>(std::count(a.stepped.begin(), a.stepped.end(), 0.0f)));
}

}  // namespace
}  // namespace e2e
