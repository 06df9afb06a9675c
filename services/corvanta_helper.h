#pragma once
#include <string>

#include "core/mono_singleton.h"

// Starts the install-attribution client with the app token of the publisher settings,
// before its first frame. The token is a secret: it is never logged.
class CorvantaHelper final : public MonoSingleton<CorvantaHelper> {
  MS_COMPONENT(CorvantaHelper)

  void InitAttribution(const std::string& appToken);

 protected:
  void OnStart() override;
};
