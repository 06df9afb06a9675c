#pragma once
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui/ui_interface.h"

// Show / Hide / Close acting on the screen's own root object, for screens that add
// nothing of their own.
class ScreenComponent : public engine::Component, public UIInterface {
 public:
  void Show() override { Owner().SetActive(true); }
  void Hide() override { Owner().SetActive(false); }
  void Close() override { GetWorld().Destroy(&Owner()); }
};
