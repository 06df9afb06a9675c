/*
 * Turns each service call into one JSON record whose "call" key names the method, and hands it to
 * the client's shared JsonLinesFile, which adds the time and writes the line. Enumerations go
 * through Name and the app token through MaskSecret before they enter a record. The clients hold
 * no state but the file and enforce no order of calls.
 */
#include "engine/services/json_lines_clients.h"

namespace engine {

using Json = nlohmann::ordered_json;

void JsonLinesAnalyticsClient::Initialize() {
  file_->Append({{"call", "Initialize"}});
}

void JsonLinesAnalyticsClient::RequestTrackingAuthorization(
    std::shared_ptr<TrackingAuthorizationListener> listener) {
  // Recorded before the answer, so whatever the listener records in this file follows the request.
  file_->Append({{"call", "RequestTrackingAuthorization"}, {"answer", "NotDetermined"}});
  // The answer comes inside this call, so the caller must be ready for it beforehand. A null
  // listener still leaves the record.
  if (listener) listener->OnTrackingNotDetermined();
}

void JsonLinesAnalyticsClient::SubscribeImpressions() {
  file_->Append({{"call", "SubscribeImpressions"}});
}

void JsonLinesAnalyticsClient::ProgressionEvent(ProgressionStatus status,
                                                std::string_view progression01,
                                                std::string_view progression02,
                                                std::string_view progression03,
                                                std::optional<int32_t> score) {
  // Each inner pair begins with a string, so the library builds an object, which Append needs to
  // read keys.
  Json record = {{"call", "ProgressionEvent"},
                 {"status", Name(status)},
                 {"progression01", progression01},
                 {"progression02", progression02}};
  if (!progression03.empty()) record["progression03"] = progression03;
  // Tests presence, not value: a score of 0 is written.
  if (score) record["score"] = *score;
  file_->Append(record);
}

void JsonLinesAnalyticsClient::AdEvent(AdAction action, AdType type, std::string_view sdkName,
                                       std::string_view placement) {
  file_->Append({{"call", "AdEvent"},
                 {"action", Name(action)},
                 {"type", Name(type)},
                 {"sdkName", sdkName},
                 {"placement", placement}});
}

void JsonLinesAnalyticsClient::ErrorEvent(ErrorSeverity severity, std::string_view message) {
  file_->Append({{"call", "ErrorEvent"}, {"severity", Name(severity)}, {"message", message}});
}

void JsonLinesSocialClient::Initialize() {
  file_->Append({{"call", "Initialize"}});
}

void JsonLinesAttributionClient::Start(const AttributionConfig& config) {
  file_->Append({{"call", "Start"},
                 {"appToken", MaskSecret(config.AppToken())},
                 {"environment", Name(config.Environment())},
                 {"allowSuppressLogLevel", config.AllowSuppressLogLevel()},
                 {"logLevel", Name(config.LogLevel())},
                 {"sendInBackground", config.SendInBackground()}});
}

}  // namespace engine
