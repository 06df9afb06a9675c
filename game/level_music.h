#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

// The music of a level look: on creation it makes `Clip` the looping music, unless that
// clip is already the music (consecutive levels of one look play on without a restart).
class LevelMusic final : public engine::Component {
  MS_COMPONENT(LevelMusic)
  std::shared_ptr<engine::AudioClip> Clip;

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
};
