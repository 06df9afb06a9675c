// The swarm's count plate is drawn over the whole scene, so it must not stand where the
// player reads what lies ahead: in every frame of whole levels, with every label where it
// stands, the plate meets no label ahead of the swarm (gates, tolls, endless markers).
#include <sstream>
#include <string>

#include "engine/render/render_frame.h"
#include "engine/render/screen_texts.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_frame_builder.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"
#include "whole_game.h"

namespace e2e {
namespace {

struct PlateShape {
  int width;
  int height;
};
void PrintTo(const PlateShape& shape, std::ostream* out) {
  *out << shape.width << "x" << shape.height;
}

class CountPlate : public WholeGame, public ::testing::WithParamInterface<PlateShape> {
 protected:
  // Plays `level` with the bot up to its result; the first frame in which the plate covers
  // a label ahead, described, or empty.
  std::string FirstCover(int level) {
    const PlateShape shape = GetParam();
    SaveBeforeBoot(R"({"money":0,"level":)" + std::to_string(level) + "}");
    AppOptions options = Options();
    options.width = shape.width;
    options.height = shape.height;
    BotOptions bot;
    bot.retries = 0;
    bot.answer_results = false;
    BootWithBot(options, bot);
    const engine::FontAtlas* font = engine::FrameFont::Of(World()).atlas.get();
    if (font == nullptr) return "the font did not load";
    for (int frame = 0; frame < 60 * 30 * 2; ++frame) {
      Frame();
      const Game::State state = State();
      if (state == Game::State::Win || state == Game::State::Lose) break;
      if (state != Game::State::Runing || Game::Instance()->GetShoalSperm() == nullptr) continue;
      const float swarmZ = Game::Instance()->GetShoalSperm()->Owner().Position().z;
      engine::BuildRenderFrame(World(), engine::Vec2(shape.width, shape.height), frame_, 1.0f,
                               /*declutter=*/false);
      const auto boxes = engine::ScreenTextBoxes(frame_, *font, shape.width, shape.height);
      for (const engine::ScreenTextBox& plate : boxes) {
        if (plate.source != engine::ScreenTextBox::Source::World ||
            !frame_.texts[plate.index].overlay) {
          continue;
        }
        for (const engine::ScreenTextBox& label : boxes) {
          if (label.source != engine::ScreenTextBox::Source::World) continue;
          const engine::TextDraw3D& text = frame_.texts[label.index];
          if (text.overlay || text.model[3].z <= swarmZ) continue;  // behind the swarm
          if (!engine::RectsOverlap(plate.rect, label.rect, 0.5f)) continue;
          std::ostringstream out;
          out << "level " << level << " frame " << frame << ": the plate \""
              << frame_.texts[plate.index].utf8 << "\" covers \"" << text.utf8 << "\"";
          return out.str();
        }
      }
    }
    app_.reset();
    return "";
  }

  engine::RenderFrame frame_;
};

TEST_P(CountPlate, CoversNothingAhead) {
  for (int level = 1; level <= 5; ++level) {
    const std::string cover = FirstCover(level);
    EXPECT_EQ(cover, "");
    if (!cover.empty()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, CountPlate,
                         ::testing::Values(PlateShape{390, 844}, PlateShape{320, 568},
                                           PlateShape{844, 390}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace e2e
