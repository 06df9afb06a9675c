#pragma once
#include "ui/screen.h"

// The start screen, shown from the moment a level is ready until the run starts.
class GameStartUI final : public ScreenComponent {
  MS_COMPONENT(GameStartUI)
};
