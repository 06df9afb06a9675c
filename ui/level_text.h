#pragma once
#include <string>

#include "engine/components/text_label.h"

// Shows the saved level number (User's record), every frame while the game is playing.
// The day's level is no level of the table: while it plays, the number is blank and the
// optional caption reads kDailyCaption (its authored text otherwise).
class LevelText final : public engine::TextLabel {
  MS_COMPONENT(LevelText)

  static constexpr const char* kDailyCaption = "DAILY";

  engine::Ref<engine::TextLabel> Caption;  // optional: the label beside the number

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  // Also when it becomes live: a screen shown within a frame is drawn before its first
  // every-frame step, and shows the number from its first frame on.
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void ShowSaved();

  std::string authored_caption_;
  bool caption_read_ = false;
};
