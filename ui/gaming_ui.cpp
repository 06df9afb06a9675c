#include "ui/gaming_ui.h"

#include "engine/resources/field_visitor.h"
#include "ui/gaming_input.h"

void GamingUI::OnCreate() {
  ScreenComponent::OnCreate();
  GameEvent<GEvent>::Add(GEvent::GameLevelProcessUpdate,
                         EventHandler::Of(this, &GamingUI::on_GameLevelProcessUpdate));
}

void GamingUI::OnDestroy() {
  GameEvent<GEvent>::Remove(GEvent::GameLevelProcessUpdate,
                            EventHandler::Of(this, &GamingUI::on_GameLevelProcessUpdate));
  ScreenComponent::OnDestroy();
}

void GamingUI::on_GameLevelProcessUpdate(EventPayload para) {
  // A payload that is not a float fails here with std::bad_any_cast; the image keeps the
  // fraction within 0..1.
  const float progress = PayloadAs<float>(para);
  Processbar->SetFillAmount(progress);
}

void GamingUI::VisitFields(engine::FieldVisitor& v) {
  v.Field("Processbar", Processbar);
  v.Field("GamingInput", GamingInput);
}
