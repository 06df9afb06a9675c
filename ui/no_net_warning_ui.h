#pragma once
#include "ui/screen.h"

// The no-network banner, drawn with its own canvas sorting order.
class NoNetWarningUI final : public ScreenComponent {
  MS_COMPONENT(NoNetWarningUI)

 protected:
  void OnStart() override;
};
