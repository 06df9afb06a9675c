/*
 * On creation hands the authored clip's path to the shared Sound, after comparing it with the path
 * held there.
 */
#include "game/level_music.h"

#include "device/sound.h"
#include "engine/resources/field_visitor.h"

void LevelMusic::VisitFields(engine::FieldVisitor& v) {
  v.Field("Clip", Clip);
}

void LevelMusic::OnCreate() {
  if (!Clip) return;  // no music authored: whatever plays goes on
  Sound& sound = Sound::Instance();
  if (sound.BgmPath() != Clip->ResourcePath()) sound.SetBGM(Clip->ResourcePath());
}
