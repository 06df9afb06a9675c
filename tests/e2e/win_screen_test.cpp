// The win screen as the renderer gets it, from the first frame it is drawn: both amounts and
// the wallet are filled, and every text on it is tall enough to read at a phone's size.
#include <algorithm>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/render_frame.h"
#include "engine/render/text_layout.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/render_frame_builder.h"
#include "ui/game_win_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

struct WinShape {
  int width;
  int height;
  float minInkPx;  // the tallest glyph of every text, without the distance-field margin
};
void PrintTo(const WinShape& shape, std::ostream* out) {
  *out << shape.width << "x" << shape.height;
}

// The ink of a text's tallest glyph in pixels: its quad less the margin the atlas bakes
// around every glyph.
float InkHeightPx(const engine::UiText& text, const engine::FontAtlas& font) {
  const engine::TextLayout layout = engine::LayoutText(font, text.utf8, {text.fontSizePx});
  const engine::FontBakeOptions baked;
  const float margin = 2.0f * static_cast<float>(baked.padding) / baked.pixelHeight *
                       text.fontSizePx / font.LineAdvance();
  float tallest = 0.0f;
  for (const engine::GlyphQuad& q : layout.quads) tallest = std::max(tallest, q.top - q.bottom);
  return tallest - margin;
}

class WinScreen : public WholeGame, public ::testing::WithParamInterface<WinShape> {
 protected:
  // Plays level 1 with the bot up to the first frame in which the win screen is shown.
  void PlayToWinScreen() {
    SaveBeforeBoot(R"({"money":50,"level":1})");
    AppOptions options = Options();
    options.width = GetParam().width;
    options.height = GetParam().height;
    BotOptions bot;
    bot.retries = 0;
    BootWithBot(options, bot);
    ASSERT_TRUE(RunUntil([] { return Shown<GameWinUI>() != nullptr; }, 120.0))
        << "level 1 was not won";
    engine::BuildRenderFrame(World(), engine::Vec2(GetParam().width, GetParam().height), frame_);
  }

  std::vector<const engine::UiText*> Texts() const {
    std::vector<const engine::UiText*> texts;
    for (const engine::UiElement& element : frame_.ui) {
      if (const auto* text = std::get_if<engine::UiText>(&element)) texts.push_back(text);
    }
    return texts;
  }

  bool HasText(const std::string& utf8) const {
    const std::vector<const engine::UiText*> texts = Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const engine::UiText* t) { return t->utf8 == utf8; });
  }

  engine::RenderFrame frame_;
};

TEST_P(WinScreen, FirstFrameShowsEveryNumber) {
  PlayToWinScreen();
  const int reward = Shown<GameWinUI>()->Reward();
  ASSERT_GT(reward, 0) << "the bot passed no endless marker";
  EXPECT_TRUE(HasText("+" + std::to_string(reward))) << "the base reward is not drawn";
  const bool multiplied = HasText("+" + std::to_string(reward * 3)) ||
                          HasText("+" + std::to_string(reward * 4)) ||
                          HasText("+" + std::to_string(reward * 5));
  EXPECT_TRUE(multiplied) << "the collect button shows no amount in the first frame";
  EXPECT_TRUE(HasText("50")) << "the wallet shows no money in the first frame";
}

TEST_P(WinScreen, EveryTextIsTallEnoughToRead) {
  PlayToWinScreen();
  const engine::FontAtlas& font = *engine::FrameFont::Of(World()).atlas;
  const std::vector<const engine::UiText*> texts = Texts();
  ASSERT_FALSE(texts.empty());
  for (const engine::UiText* text : texts) {
    if (!engine::HasVisibleText(text->utf8)) continue;
    EXPECT_GE(InkHeightPx(*text, font), GetParam().minInkPx)
        << "\"" << text->utf8 << "\" at " << text->fontSizePx << " px line height";
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, WinScreen,
                         ::testing::Values(WinShape{390, 844, 14.0f}, WinShape{844, 390, 12.0f}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace e2e
