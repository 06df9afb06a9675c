#pragma once
#include "core/game_event.h"
#include "engine/ui/image.h"
#include "ui/screen.h"

class GamingInput;

// The in-play HUD: the touch area and a progress bar fed by the game flow.
class GamingUI final : public ScreenComponent {
  MS_COMPONENT(GamingUI)
  engine::Ref<engine::Image> Processbar;
  engine::Ref<::GamingInput> GamingInput;

  void on_GameLevelProcessUpdate(EventPayload para);
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};
