// The no-network warning at boot and its going away once the network is back.
#include <fstream>
#include <string>

#include "engine/render/camera_math.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/render_frame_builder.h"
#include "swarm/camera_ctrl.h"
#include "swarm/shoal_sperm.h"
#include "ui/no_net_warning_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

TEST_F(WholeGame, BootingOfflineWarnsWithTheFirstLevelAndHidesWithinASecondOfTheNetwork) {
  // The network comes back at 2.5 s, between two of the once-a-second checks.
  const std::filesystem::path input = data_dir_ / "network.jsonl";
  std::ofstream(input) << R"({"t": 2.5, "type": "network", "online": true})" << '\n';
  AppOptions options = Options();
  options.offline = true;
  options.input = input;
  Boot(options);

  ASSERT_TRUE(RunUntil([] { return Game::Instance() != nullptr; }, 3.0));
  EXPECT_NE(Shown<NoNetWarningUI>(), nullptr) << "shown in the frame that creates the first game";
  ASSERT_TRUE(RunUntil([this] { return Time() >= 2.5; }, 3.0));
  EXPECT_NE(Shown<NoNetWarningUI>(), nullptr) << "still offline until the next check";

  const double back = Time();
  ASSERT_TRUE(RunUntil([] { return Shown<NoNetWarningUI>() == nullptr; }, 3.0));
  EXPECT_LE(Time() - back, 1.0 + kFrame);
  EXPECT_NE(UIRoot::Instance().FindUI<NoNetWarningUI>(), nullptr) << "hidden, still loaded";
}

// The banner's rectangle on the screen as drawn: the UI text that fills it.
std::optional<engine::ScreenRect> BannerRect(const engine::RenderFrame& frame,
                                             const std::string& text) {
  for (const engine::UiElement& element : frame.ui) {
    const auto* label = std::get_if<engine::UiText>(&element);
    if (label != nullptr && label->utf8 == text) return label->rect;
  }
  return std::nullopt;
}

// Offline, the banner sits at the foot of the start screen; during the run it keeps off the
// track (no point of the track ahead of the swarm, from edge to edge, lies under it), and
// it comes back as it was when the run ends.
TEST_F(WholeGame, TheOfflineBannerKeepsOffTheTrackDuringARun) {
  AppOptions options = Options();
  options.offline = true;
  options.width = 390;
  options.height = 844;
  Boot(options);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 5.0));
  Frame();
  engine::RenderFrame frame;
  const engine::Vec2 screen(390, 844);
  engine::BuildRenderFrame(World(), screen, frame);
  const auto authored = BannerRect(frame, "Offline: your progress stays on this device");
  ASSERT_TRUE(authored.has_value()) << "the authored banner on the start screen";

  engine::PointerInput& pointer = engine::PointerInput::Of(World());
  pointer.SetPointer(engine::Vec2(195, 300), true);
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Runing; }, 1.0));
  pointer.SetPointer(engine::Vec2(195, 300), false);
  for (int second = 0; second < 4; ++second) {
    Frames(30);
    engine::BuildRenderFrame(World(), screen, frame);
    const auto banner = BannerRect(frame, NoNetWarningUI::kPlayText);
    ASSERT_TRUE(banner.has_value()) << "the banner during the run, second " << second;
    const engine::CameraView* camera = nullptr;
    for (const engine::CameraView& view : frame.cameras) {
      if (view.depth == CameraCtrl::kCameraDepth) camera = &view;
    }
    ASSERT_NE(camera, nullptr);
    const engine::SceneObject& shoal = Game::Instance()->GetShoalSperm()->Owner();
    for (float ahead = 0.0f; ahead <= 80.0f; ahead += 2.0f) {
      for (const float x : {-4.5f, -3.0f, 0.0f, 3.0f, 4.5f}) {
        const engine::Vec3 p = shoal.Position() + engine::Vec3(x, 0.0f, ahead);
        const auto at = engine::WorldToScreen(*camera, 390, 844, p);
        if (!at) continue;
        EXPECT_FALSE(at->x >= banner->x && at->x <= banner->x + banner->width &&
                     at->y >= banner->y && at->y <= banner->y + banner->height)
            << "the track at x " << x << ", " << ahead << " ahead lies under the banner";
      }
    }
  }
  ASSERT_TRUE(RunUntil([] { return State() != Game::State::Runing; }, 60.0));
  Frames(2);
  engine::BuildRenderFrame(World(), screen, frame);
  EXPECT_EQ(BannerRect(frame, "Offline: your progress stays on this device"), authored);
}

TEST_F(WholeGame, BootingOnlineShowsNoWarning) {
  Boot(Options());
  ASSERT_TRUE(RunUntil([] { return Game::Instance() != nullptr; }, 3.0));
  Frames(75);
  EXPECT_EQ(UIRoot::Instance().FindUI<NoNetWarningUI>(), nullptr);
}

}  // namespace
}  // namespace e2e
