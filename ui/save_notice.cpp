/*
 * Takes the pending notice on enable; unless it is the refusal, OnUpdate then rewrites the line
 * about once a second from the preference store's sharing test.
 */
#include "ui/save_notice.h"

#include <string>

#include "engine/platform/log.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/user.h"

namespace {
constexpr float kCheckSeconds = 1.0f;
}  // namespace

void SaveNotice::OnEnable() {
  TextLabel::OnEnable();
  std::string line = User::Instance().TakeSaveNotice();
  // Compared before the line is moved into SetText below.
  _tellsRefusal = line == User::kSaveRefusedNotice;
  // Also in the log, so that what the player was told can be read afterwards.
  if (_tellsRefusal) engine::Log("start screen notice: " + line);
  SetText(std::move(line));
  _sinceCheck = 0.0f;
}

void SaveNotice::OnUpdate() {
  TextLabel::OnUpdate();
  if (_tellsRefusal) return;
  _sinceCheck += GetWorld().FrameTime();
  if (_sinceCheck < kCheckSeconds) return;
  // The excess is dropped: with 0.4 s frames the check runs every 1.2 s.
  _sinceCheck = 0.0f;
  SetText(engine::Preferences().SharedWithAnotherCopy() ? std::string(User::kSharedNotice)
                                                        : std::string());
}
