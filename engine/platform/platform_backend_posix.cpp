#ifndef __EMSCRIPTEN__
#include "engine/platform/data_dir.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/network_interfaces.h"
#include "engine/platform/platform_backend.h"

namespace engine {

NetworkProbe PlatformNetworkProbe() {
  return &DesktopNetworkReachable;
}

std::shared_ptr<VibrationHost> PlatformVibrationHost() {
  return std::make_shared<NullVibrationHost>();
}

std::unique_ptr<PreferenceStore> PlatformPreferenceStore() {
  return std::make_unique<FilePreferenceStore>(DefaultDataDir());
}

bool PlatformFilesArriving() {
  return false;  // every file is there from the start
}

bool PlatformFontArriving() {
  return false;  // the whole atlas is there from the start
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
