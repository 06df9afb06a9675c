#pragma once
// The analytics service client as the game sees it: every call is sent and forgotten, and
// nothing is read back. The enumerations are the client's own; callers print their names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ProgressionStatus : int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class AdAction : int32_t {
  Undefined = 0,
  Request = 1,
  Loaded = 2,
  Show = 3,
  FailedShow = 4,
  Clicked = 5,
  RewardReceived = 6,
};
enum class AdType : int32_t {
  Undefined = 0,
  Banner = 1,
  Interstitial = 2,
  RewardedVideo = 3,
  RewardedInterstitial = 4,
  MediumRectangle = 5,
};
enum class ErrorSeverity : int32_t {
  Undefined = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Error = 4,
  Critical = 5,
};

// The enumerator's name ("Start", "RewardedVideo"…), or its number for other values.
std::string Name(ProgressionStatus value);
std::string Name(AdAction value);
std::string Name(AdType value);
std::string Name(ErrorSeverity value);

// Receives the answer to a tracking-authorisation request: exactly one of the four, once,
// on the main thread.
class TrackingAuthorizationListener {
 public:
  virtual ~TrackingAuthorizationListener() = default;
  virtual void OnTrackingNotDetermined() = 0;
  virtual void OnTrackingRestricted() = 0;
  virtual void OnTrackingDenied() = 0;
  virtual void OnTrackingAuthorized() = 0;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;

  virtual void Initialize() = 0;
  // The client keeps the listener (shared) until it has answered; it may answer inside
  // this call or later.
  virtual void RequestTrackingAuthorization(
      std::shared_ptr<TrackingAuthorizationListener> listener) = 0;
  // Subscribes the client to the ad-mediation service's impression reports.
  virtual void SubscribeImpressions() = 0;
  // progression03 "" means none; a score is sent only when given.
  virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                std::string_view progression02, std::string_view progression03,
                                std::optional<int32_t> score) = 0;
  virtual void AdEvent(AdAction action, AdType type, std::string_view sdkName,
                       std::string_view placement) = 0;
  virtual void ErrorEvent(ErrorSeverity severity, std::string_view message) = 0;
};

}  // namespace engine
