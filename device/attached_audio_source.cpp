/*
 * Pairs one audio source with the component's lifetime, using its own world's audio device.
 */
#include "device/attached_audio_source.h"

#include "engine/runtime/runtime.h"

void AttachedAudioSource::OnCreate() {
  _source = engine::Runtime::Of(GetWorld()).Audio().CreateSource();
}

void AttachedAudioSource::OnDestroy() {
  engine::Runtime::Of(GetWorld()).Audio().DestroySource(_source);
}
