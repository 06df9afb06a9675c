// Web audio: Emscripten's OpenAL creates a Web Audio context when it opens. A context made
// before the page has had a user gesture starts suspended and the browser logs a warning,
// so the device is opened inside the first gesture event (pointer, touch end, key) that
// carries the page's user activation. Later gestures resume a context that the browser
// suspended (a phone call, a tab in the background).
#include <emscripten/emscripten.h>

#include <string>

#include "engine/audio/deferred_audio_device.h"
#include "engine/audio/openal/openal_audio_device.h"
#include "engine/host/host_audio.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

DeferredAudioDevice* g_device = nullptr;  // the one host device; lives for the page

// clang-format off
EM_JS(void, ms_listen_for_audio_gesture, (), {
  const events = ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown', 'click'];
  const onGesture = function() {
    // Only an event that gave the page its activation may start audio; touchstart and a
    // touch's pointerdown do not.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    if (!Module['msAudioStarted']) {
      Module['msAudioStarted'] = true;
      Module['msAudioOpen'] = _ms_host_start_audio() !== 0;
      return;
    }
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx &&
        AL.currentCtx.audioCtx.state === 'suspended') {
      AL.currentCtx.audioCtx.resume();
    }
  };
  events.forEach(function(type) { window.addEventListener(type, onGesture, true); });
});
// clang-format on

}  // namespace

std::unique_ptr<AudioDevice> OpenHostAudio() {
  auto device = std::make_unique<DeferredAudioDevice>([]() -> std::unique_ptr<AudioDevice> {
    std::string error;
    auto real = OpenAlAudioDevice::Open(error);
    if (!real) Log("audio: " + error + "; playing without sound");
    return real;
  });
  g_device = device.get();
  ms_listen_for_audio_gesture();
  return device;
}

}  // namespace engine

// Called from the gesture listener: 1 when audio plays from now on.
extern "C" EMSCRIPTEN_KEEPALIVE int ms_host_start_audio() {
  return engine::g_device != nullptr && engine::g_device->Start() ? 1 : 0;
}
