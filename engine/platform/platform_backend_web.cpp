#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/platform/local_storage_preference_store.h"
#include "engine/platform/platform_backend.h"

// The JavaScript bodies stay as written: a formatter splits JavaScript operators such as
// !== into tokens that no longer parse.
// clang-format off
EM_JS(int, ms_navigator_online, (), {
  return (typeof navigator != 'undefined' && navigator.onLine == true) ? 1 : 0;
});

// Browsers without a vibrate call (iOS Safari, desktop browsers) do nothing.
EM_JS(void, ms_navigator_vibrate, (int milliseconds), {
  // Before the page's first user activation the browser refuses the call and logs an error.
  if (typeof navigator != 'undefined' && typeof navigator.vibrate == 'function' &&
      !(navigator.userActivation && !navigator.userActivation.hasBeenActive)) {
    navigator.vibrate(milliseconds);
  }
});
// The page sets Module.morrowseedFilesArriving while it fetches the later package and clears
// it once every file of it is in the file system (or the fetch has failed).
EM_JS(int, ms_files_arriving, (), {
  return (typeof Module != 'undefined' && Module['morrowseedFilesArriving'] == true) ? 1 : 0;
});
// The page sets Module.morrowseedFontArriving while it fetches the whole font atlas and
// clears it once the atlas is in the file system (or the fetch has failed).
EM_JS(int, ms_font_arriving, (), {
  return (typeof Module != 'undefined' && Module['morrowseedFontArriving'] == true) ? 1 : 0;
});
// clang-format on

namespace engine {
namespace {

// The browser needs a duration where the platform's one-shot call has none.
constexpr int kHandheldVibrationMilliseconds = 400;

class BrowserVibrationHost final : public VibrationHost {
 public:
  void HandheldVibrate() override { ms_navigator_vibrate(kHandheldVibrationMilliseconds); }
};

}  // namespace

NetworkProbe PlatformNetworkProbe() {
  return [] { return ms_navigator_online() != 0; };
}

std::shared_ptr<VibrationHost> PlatformVibrationHost() {
  return std::make_shared<BrowserVibrationHost>();
}

std::unique_ptr<PreferenceStore> PlatformPreferenceStore() {
  return std::make_unique<LocalStoragePreferenceStore>();
}

bool PlatformFilesArriving() {
  return ms_files_arriving() != 0;
}

bool PlatformFontArriving() {
  return ms_font_arriving() != 0;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
