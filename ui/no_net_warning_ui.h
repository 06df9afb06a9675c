#pragma once
#include <string>

#include "engine/math/vec.h"
#include "ui/screen.h"

// The no-network banner, drawn with its own canvas sorting order. While a run is played it
// keeps off the track: a short "Offline" tag under the HUD's top bar, at the left edge,
// where the sea is on every screen shape; between runs it is the authored banner.
class NoNetWarningUI final : public ScreenComponent {
  MS_COMPONENT(NoNetWarningUI)

  static constexpr const char* kPlayText = "Offline";

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Lay(bool play);

  // The authored placement, kept to come back to.
  struct Placement {
    engine::Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0.0f},
        sizeDelta{0.0f};
  };

  bool _playLayout = false;
  Placement _authoredRect;
  std::string _authoredText;
  float _authoredFontSize = 0.0f;
};
