/*
 * Gives the enumerations of the analytics and attribution clients the texts that the default
 * clients write into their records. Each overload returns from its switch for a known enumerator
 * and falls through to Numbered for anything else, so no value is rejected. Changing a text here
 * changes what later records contain.
 */
#include <string>

#include "engine/services/analytics_client.h"
#include "engine/services/attribution_client.h"

namespace engine {
namespace {

// The enumerations have int32_t as their underlying type, so the cast loses nothing, and a value
// without an enumerator, made by a cast, is still valid input.
template <class E>
std::string Numbered(E value) {
  return std::to_string(static_cast<int32_t>(value));
}

}  // namespace

std::string Name(ProgressionStatus value) {
  // With no default label, compilers that check switches over enumerations can warn when a new
  // enumerator has no case.
  switch (value) {
    case ProgressionStatus::Undefined:
      return "Undefined";
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached only without a matching enumerator: a status of 4 gives "4".
  return Numbered(value);
}

std::string Name(AdAction value) {
  switch (value) {
    case AdAction::Undefined:
      return "Undefined";
    case AdAction::Request:
      return "Request";
    case AdAction::Loaded:
      return "Loaded";
    case AdAction::Show:
      return "Show";
    case AdAction::FailedShow:
      return "FailedShow";
    case AdAction::Clicked:
      return "Clicked";
    case AdAction::RewardReceived:
      return "RewardReceived";
  }
  // The last action is 6, so 7 gives "7".
  return Numbered(value);
}

std::string Name(AdType value) {
  switch (value) {
    case AdType::Undefined:
      return "Undefined";
    case AdType::Banner:
      return "Banner";
    case AdType::Interstitial:
      return "Interstitial";
    case AdType::RewardedVideo:
      return "RewardedVideo";
    case AdType::RewardedInterstitial:
      return "RewardedInterstitial";
    case AdType::MediumRectangle:
      return "MediumRectangle";
  }
  return Numbered(value);
}

std::string Name(ErrorSeverity value) {
  switch (value) {
    case ErrorSeverity::Undefined:
      return "Undefined";
    case ErrorSeverity::Debug:
      return "Debug";
    case ErrorSeverity::Info:
      return "Info";
    case ErrorSeverity::Warning:
      return "Warning";
    case ErrorSeverity::Error:
      return "Error";
    case ErrorSeverity::Critical:
      return "Critical";
  }
  return Numbered(value);
}

// Unlike the analytics names, the attribution names are lower case: Production gives "production",
// not "Production".
std::string Name(AttributionEnvironment value) {
  switch (value) {
    case AttributionEnvironment::Sandbox:
      return "sandbox";
    case AttributionEnvironment::Production:
      return "production";
  }
  return Numbered(value);
}

std::string Name(AttributionLogLevel value) {
  switch (value) {
    case AttributionLogLevel::Verbose:
      return "verbose";
    case AttributionLogLevel::Debug:
      return "debug";
    case AttributionLogLevel::Info:
      return "info";
    case AttributionLogLevel::Warn:
      return "warn";
    case AttributionLogLevel::Error:
      return "error";
    case AttributionLogLevel::Assert:
      return "assert";
    case AttributionLogLevel::Suppress:
      return "suppress";
  }
  // Negative values keep their sign: -1 gives "-1".
  return Numbered(value);
}

}  // namespace engine
