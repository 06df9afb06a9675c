#pragma once
// The platform services of the build: desktop (POSIX) or web (Emscripten). The host
// picks them once at start; game code only sees the interfaces.

#include <memory>

#include "engine/platform/device.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/vibration_host.h"

namespace engine {

// Desktop: an interface other than loopback is up. Web: the browser's online flag.
NetworkProbe PlatformNetworkProbe();

// Desktop: nothing to feel. Web: the browser's vibrate call, where it has one.
std::shared_ptr<VibrationHost> PlatformVibrationHost();

// Desktop: a file in DefaultDataDir(). Web: the browser's local storage.
std::unique_ptr<PreferenceStore> PlatformPreferenceStore();

// Whether files of the resources are still on their way. Desktop: never. Web: while the page
// fetches the package that comes after the first frame (the page's own flag).
bool PlatformFilesArriving();

// Whether the texts' font is still on its way: until then its file holds only the glyphs of
// the splash's texts. Desktop: never. Web: while the page fetches the whole atlas (the page's
// own flag).
bool PlatformFontArriving();

// Sets the device's network probe and vibration host to this platform's.
void UsePlatformServices(Device& device);

}  // namespace engine
