#pragma once
#include <string>

#include "core/mono_singleton.h"
#include "engine/services/analytics_client.h"

// Starts the analytics client and turns the game's level events into analytics events.
// Every call is sent and forgotten.
class AnalyticsHelper final : public MonoSingleton<AnalyticsHelper>,
                              public engine::TrackingAuthorizationListener {
  MS_COMPONENT(AnalyticsHelper)

  enum class AdState : int32_t { None = 0, AdOk = 1, AdNo = 2 };
  // "None", "AdOk", "AdNo", or the number for other values.
  static std::string Name(AdState state);

  // The debug line written when the client's initialisation begins.
  static constexpr std::string_view kInitLogLine = "分析服务开始初始化";

  void init();
  void LogLevelStart(int level);
  void LogLevelFinish(int level, AdState adState);
  void LogLevelFail(int level);
  void LogAd(const std::string& sdkName, const std::string& adPlacement, engine::AdType adtype,
             engine::AdAction actionType);
  void LogAnalyticsError(const std::string& value, engine::ErrorSeverity severity);

  // The tracking-authorisation answers: each one initialises the client.
  void OnTrackingNotDetermined() override { init(); }
  void OnTrackingRestricted() override { init(); }
  void OnTrackingDenied() override { init(); }
  void OnTrackingAuthorized() override { init(); }

 protected:
  void OnCreate() override;

 private:
  engine::AnalyticsClient& Client() const;
};
