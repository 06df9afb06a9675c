// The swarm steered to either side of the track stays on the screen, whole, with its count,
// at every shape of screen from 9:21 to 21:9: every member's disk and the count's plate, as
// the renderer gets them, lie inside the screen.
#include <string>

#include "engine/render/camera_math.h"
#include "engine/render/render_frame.h"
#include "engine/render/screen_texts.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_frame_builder.h"
#include "game/game.h"
#include "swarm/camera_ctrl.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "whole_game.h"

namespace e2e {
namespace {

struct Shape {
  int width;
  int height;
};

class SwarmInView : public WholeGame, public ::testing::WithParamInterface<Shape> {
 protected:
  // Boots the first level at this shape and waits until it is ready.
  ShoalSperm& ReadySwarm() {
    AppOptions options = Options();
    options.width = GetParam().width;
    options.height = GetParam().height;
    Boot(options);
    EXPECT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 5.0));
    return *Game::Instance()->GetShoalSperm();
  }

  // What leaves the screen in this frame, or "" when the whole swarm and its count are on it.
  std::string Outside(ShoalSperm& shoal) {
    const Shape shape = GetParam();
    // The framing is judged on every label where it stands: on a landscape start screen the
    // declutter pass drops the plate where it meets "Guide the swarm!", which says nothing
    // about the camera.
    engine::BuildRenderFrame(World(), engine::Vec2(shape.width, shape.height), frame_, 1.0f,
                             /*declutter=*/false);
    const engine::CameraView* level_camera = nullptr;
    for (const engine::CameraView& view : frame_.cameras) {
      if (view.depth == CameraCtrl::kCameraDepth) level_camera = &view;
    }
    if (level_camera == nullptr) return "no level camera";
    const engine::CameraView& camera = *level_camera;
    const auto on_screen = [&](engine::Vec3 p) {
      const auto at = engine::WorldToScreen(camera, shape.width, shape.height, p);
      return at && at->x >= 0.0f && at->x <= static_cast<float>(shape.width) && at->y >= 0.0f &&
             at->y <= static_cast<float>(shape.height);
    };
    for (const engine::Ref<Sperm>& member : shoal.Sperms()) {
      const engine::Vec3 c = member->Owner().Position();
      for (const engine::Vec3 edge :
           {engine::Vec3(-Sperm::RADIUS, 0, 0), engine::Vec3(Sperm::RADIUS, 0, 0),
            engine::Vec3(0, 0, -Sperm::RADIUS), engine::Vec3(0, 0, Sperm::RADIUS)}) {
        if (!on_screen(c + edge)) {
          return "a member at (" + std::to_string(c.x) + ", " + std::to_string(c.z) + ")";
        }
      }
    }
    const engine::FontAtlas& font = *engine::FrameFont::Of(World()).atlas;
    bool count_seen = false;
    for (const engine::ScreenTextBox& box :
         engine::ScreenTextBoxes(frame_, font, shape.width, shape.height)) {
      if (box.source != engine::ScreenTextBox::Source::World) continue;
      if (frame_.texts[box.index].utf8 != std::to_string(shoal.SpermCount())) continue;
      count_seen = true;
      const engine::ScreenRect& r = box.rect;
      if (box.cutAtSide || r.x < 0.0f || r.y < 0.0f || r.x + r.width > shape.width ||
          r.y + r.height > shape.height) {
        return "the count's plate at x " + std::to_string(r.x) + " width " +
               std::to_string(r.width);
      }
    }
    return count_seen ? "" : "no count drawn";
  }

  engine::RenderFrame frame_;
};

TEST_P(SwarmInView, AtBothSteeringBoundsTheWholeSwarmAndItsCountAreOnScreen) {
  ShoalSperm& shoal = ReadySwarm();
  engine::SceneObject& anchor = *shoal.ShoalAnchor;
  int members = 1;
  for (const int size : {1, 10, 25}) {
    while (members < size) {
      shoal.AddSperm();
      ++members;
    }
    Frames(45);  // the formation settles, the view eases to it
    for (const float side : {-1.0f, 1.0f}) {
      const engine::Vec3 at = anchor.LocalPosition();
      anchor.SetLocalPosition(engine::Vec3(side * shoal.MaxOffset, at.y, at.z));
      Frames(2);
      EXPECT_EQ(Outside(shoal), "") << size << " members at offset " << side * shoal.MaxOffset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SwarmInView,
                         // 9:21 to 21:9: phones upright and sideways, the reference, a monitor.
                         ::testing::Values(Shape{390, 910}, Shape{390, 844}, Shape{320, 568},
                                           Shape{750, 1334}, Shape{844, 390}, Shape{1920, 1080},
                                           Shape{910, 390}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace e2e
