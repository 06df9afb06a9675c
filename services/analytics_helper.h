#pragma once
#include <string>

#include "core/mono_singleton.h"

// Starts the analytics client and turns the game's level events into analytics events.
class AnalyticsHelper final : public MonoSingleton<AnalyticsHelper> {
  MS_COMPONENT(AnalyticsHelper)

  enum class AdState : int32_t { None = 0, AdOk = 1, AdNo = 2 };

  void init();
  void LogLevelStart(int level);
  void LogLevelFinish(int level, AdState adState);
  void LogLevelFail(int level);

 protected:
  void OnCreate() override;
};
