/*
 * Switches one banner between two layouts. OnStart stores the authored rectangle, text and font
 * size; OnUpdate compares the game's state with the layout last applied and calls Lay on a change,
 * which writes the compact values or puts the stored ones back. The stored values must be read
 * before the first Lay, or the authored banner would be lost.
 */
#include "ui/no_net_warning_ui.h"

#include "engine/components/text_label.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/game.h"

namespace {

// Gives the first direct child with a TextLabel; deeper descendants are not searched.
engine::TextLabel* LabelBelow(engine::SceneObject& object) {
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    if (auto* label = object.Child(i)->GetComponent<engine::TextLabel>()) return label;
  }
  return nullptr;
}

}  // namespace

void NoNetWarningUI::OnStart() {
  ScreenComponent::OnStart();
  // Its own canvas draws at its own authored order, not the one of the canvas above.
  if (engine::Canvas* canvas = GetComponent<engine::Canvas>()) canvas->overrideSorting = true;
  if (const engine::UiRect* rect = GetComponent<engine::UiRect>()) {
    _authoredRect.anchorMin = rect->anchorMin;
    _authoredRect.anchorMax = rect->anchorMax;
    _authoredRect.pivot = rect->pivot;
    _authoredRect.anchoredPosition = rect->anchoredPosition;
    _authoredRect.sizeDelta = rect->sizeDelta;
  }
  if (const engine::TextLabel* label = LabelBelow(Owner())) {
    _authoredText = label->Text();
    _authoredFontSize = label->fontSize;
  }
}

void NoNetWarningUI::OnUpdate() {
  const Game* game = Game::Instance();
  // Without a Game the authored layout holds.
  const bool play = game != nullptr && game->GameState() == Game::State::Runing;
  if (play != _playLayout) Lay(play);
}

void NoNetWarningUI::Lay(bool play) {
  // Recorded before the check below, so a banner lacking a rectangle or label is not tried again
  // each frame.
  _playLayout = play;
  engine::UiRect* rect = GetComponent<engine::UiRect>();
  engine::TextLabel* label = LabelBelow(Owner());
  if (rect == nullptr || label == nullptr) return;
  if (play) {
    // Top-left, just under the HUD's top bar (84 units tall).
    rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0.0f, 1.0f);
    // 16 from the left edge and 96 down from the top, which leaves 12 under the 84-unit bar.
    rect->anchoredPosition = engine::Vec2(16.0f, -96.0f);
    rect->sizeDelta = engine::Vec2(132.0f, 44.0f);
    label->SetText(kPlayText);
    label->fontSize = 24.0f;
  } else {
    rect->anchorMin = _authoredRect.anchorMin;
    rect->anchorMax = _authoredRect.anchorMax;
    rect->pivot = _authoredRect.pivot;
    rect->anchoredPosition = _authoredRect.anchoredPosition;
    rect->sizeDelta = _authoredRect.sizeDelta;
    label->SetText(_authoredText);
    label->fontSize = _authoredFontSize;
  }
}
