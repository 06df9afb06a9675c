#pragma once
#include "engine/audio/audio_device.h"
#include "engine/scene/component.h"

// One audio source of the running audio device, attached to a scene object: the source is
// created with the component and freed when the component (or its object) is destroyed, so
// a source never outlives the object that carries it.
class AttachedAudioSource final : public engine::Component {
  MS_COMPONENT(AttachedAudioSource)

  engine::AudioSourceId Source() const { return _source; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::AudioSourceId _source;
};
