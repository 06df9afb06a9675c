// Every screen at every shape of phone, as the renderer gets it: in the frames of whole
// levels played by the bot (and lost by an idle player), no two texts on the screen touch
// and every UI element lies inside the screen.
#include <array>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/render_frame.h"
#include "engine/render/screen_texts.h"
#include "engine/render/text_layout.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_frame_builder.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"
#include "ui/game_lose_ui.h"
#include "ui/game_start_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

// Half a pixel: rectangles that only share an edge are apart.
constexpr float kSlackPx = 0.5f;

struct Shape {
  int width;
  int height;
};

std::string Describe(const engine::RenderFrame& frame, const engine::ScreenTextBox& box) {
  std::ostringstream out;
  if (box.source == engine::ScreenTextBox::Source::Ui) {
    out << "UI text \"" << std::get<engine::UiText>(frame.ui[box.index]).utf8 << "\"";
  } else {
    out << "label \"" << frame.texts[box.index].utf8 << "\"";
  }
  out << " at (" << box.rect.x << ", " << box.rect.y << ") " << box.rect.width << "x"
      << box.rect.height;
  return out.str();
}

bool Inside(const engine::ScreenRect& r, const Shape& shape) {
  return r.x >= -kSlackPx && r.y >= -kSlackPx &&
         r.x + r.width <= static_cast<float>(shape.width) + kSlackPx &&
         r.y + r.height <= static_cast<float>(shape.height) + kSlackPx;
}

class ScreenLayout : public WholeGame, public ::testing::WithParamInterface<Shape> {
 protected:
  // The screen the player sees now, by the game's state and the screens shown.
  std::string ScreenName() {
    const Game* game = Game::Instance();
    if (Shown<GameWinUI>() != nullptr) return "win";
    if (Shown<GameLoseUI>() != nullptr) return "lose";
    if (Shown<GameStartUI>() != nullptr) return "start";
    if (game == nullptr) return "boot";
    if (game->GameState() == Game::State::WaitWin) return "finale";
    if (game->GameState() != Game::State::Runing) return "other";
    if (Shown<GamingUI>() == nullptr) return "finale";
    const ShoalSperm* shoal = Game::Instance()->GetShoalSperm();
    if (shoal != nullptr && shoal->Owner().Parent() != &game->Owner()) return "barrier";
    return "play";
  }

  // Builds this frame as the renderer would get it and checks it; the first fault only.
  void CheckFrame(const std::string& where) {
    const Shape shape = GetParam();
    engine::BuildRenderFrame(World(), engine::Vec2(shape.width, shape.height), frame_);
    const engine::FontAtlas& font = *engine::FrameFont::Of(World()).atlas;
    const std::vector<engine::ScreenTextBox> boxes =
        engine::ScreenTextBoxes(frame_, font, shape.width, shape.height);
    for (size_t i = 0; i < boxes.size() && !failed_; ++i) {
      if (boxes[i].source == engine::ScreenTextBox::Source::Ui && !Inside(boxes[i].rect, shape)) {
        ADD_FAILURE() << where << ": " << Describe(frame_, boxes[i]) << " leaves the screen";
        failed_ = true;
      }
      for (size_t j = i + 1; j < boxes.size() && !failed_; ++j) {
        if (boxes[i].source == boxes[j].source && boxes[i].index == boxes[j].index) continue;
        if (engine::RectsOverlap(boxes[i].rect, boxes[j].rect, kSlackPx)) {
          ADD_FAILURE() << where << ": " << Describe(frame_, boxes[i]) << " overlaps "
                        << Describe(frame_, boxes[j]);
          failed_ = true;
        }
      }
    }
    for (const engine::UiElement& element : frame_.ui) {
      const auto* quad = std::get_if<engine::UiQuad>(&element);
      if (failed_ || quad == nullptr || Inside(quad->rect, shape)) continue;
      ADD_FAILURE() << where << ": a UI quad at (" << quad->rect.x << ", " << quad->rect.y << ") "
                    << quad->rect.width << "x" << quad->rect.height << " leaves the screen";
      failed_ = true;
    }
  }

  // Plays the saved level `level` to its result and the answer to it, checking every other
  // frame and every frame in which the screen changes.
  // The idle player also plays offline: the no-network banner joins the screens.
  void PlayLevel(int level, bool steer) {
    const Shape shape = GetParam();
    SaveBeforeBoot(R"({"money":4321,"level":)" + std::to_string(level) + "}");
    AppOptions options = Options();
    options.width = shape.width;
    options.height = shape.height;
    options.offline = !steer;
    BotOptions bot;
    bot.steer = steer;
    bot.retries = 0;
    BootWithBot(options, bot);
    ASSERT_NE(engine::FrameFont::Of(World()).atlas, nullptr) << "the font did not load";
    std::string last;
    bool answered = false;
    for (int frame = 0; frame < 60 * 30 * 3 && !failed_; ++frame) {
      Frame();
      const std::string screen = ScreenName();
      if (screen == "lose" && !answered) {
        EXPECT_NE(Game::Instance()->RunTimeData().LastLoss, MemberLoss::None)
            << "level " << level << " was lost with no cause recorded";
      }
      if (screen == "win" || screen == "lose") answered = true;
      if (answered && screen == "start") break;  // the next level is ready
      if (screen != last || frame % 2 == 0) {
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                  " level " + std::to_string(level) + " frame " +
                                  std::to_string(frame) + " (" + screen + ")";
        CheckFrame(where);
        seen_.insert(screen);
      }
      last = screen;
    }
    EXPECT_TRUE(answered) << "level " << level << " reached no result screen";
    app_.reset();
  }

  engine::RenderFrame frame_;
  std::set<std::string> seen_;
  bool failed_ = false;
};

TEST_P(ScreenLayout, NoTextsMeetAndEveryElementIsOnScreen) {
  for (int level = 1; level <= 11 && !failed_; ++level) PlayLevel(level, true);
  for (int level = 2; level <= 11 && !failed_; level += 3) PlayLevel(level, false);
  for (const char* screen : {"start", "play", "barrier", "finale", "win", "lose"}) {
    EXPECT_TRUE(seen_.count(screen) == 1) << "no frame of the " << screen << " screen was checked";
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayout,
                         // Phones, and the extremes of 9:21 and 21:9.
                         ::testing::Values(Shape{390, 844}, Shape{320, 568}, Shape{844, 390},
                                           Shape{390, 910}, Shape{910, 390}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace e2e
