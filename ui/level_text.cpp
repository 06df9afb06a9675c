/*
 * Becoming live and each update both rewrite the number and caption from the current state, so a
 * level change needs no notification.
 */
#include "ui/level_text.h"

#include <string>

#include "engine/platform/device.h"
#include "engine/resources/field_visitor.h"
#include "engine/runtime/runtime.h"
#include "game/daily_entry.h"
#include "game/user.h"

void LevelText::VisitFields(engine::FieldVisitor& v) {
  TextLabel::VisitFields(v);
  v.Field("Caption", Caption, engine::Need::Optional);
}

void LevelText::OnEnable() {
  TextLabel::OnEnable();
  ShowSaved();
}

void LevelText::OnUpdate() {
  TextLabel::OnUpdate();
  ShowSaved();
}

void LevelText::ShowSaved() {
  // While not playing, neither label is written and the caption is not captured.
  if (!engine::CurrentDevice().IsPlaying()) return;
  const bool daily = PlayingDaily();
  SetText(daily ? std::string() : std::to_string(User::Instance().Data().level));
  engine::TextLabel* caption = Caption.Get();
  if (caption == nullptr) return;
  // Captured once, before the first overwrite below; a later read could pick up DAILY and lose the
  // authored text.
  if (!caption_read_) {
    authored_caption_ = caption->Text();
    caption_read_ = true;
  }
  caption->SetText(daily ? std::string(kDailyCaption) : authored_caption_);
}
