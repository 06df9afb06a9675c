#pragma once
// The default service clients: each call is appended as one JSON line to its own file in
// the data folder (analytics.jsonl, social.jsonl, attribution.jsonl). With no folder set
// the calls go nowhere.

#include <memory>

#include "engine/services/analytics_client.h"
#include "engine/services/attribution_client.h"
#include "engine/services/json_lines_file.h"
#include "engine/services/social_client.h"

namespace engine {

class JsonLinesAnalyticsClient final : public AnalyticsClient {
 public:
  explicit JsonLinesAnalyticsClient(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}

  void Initialize() override;
  // There is no one to ask on these hosts: answers "not determined" at once.
  void RequestTrackingAuthorization(
      std::shared_ptr<TrackingAuthorizationListener> listener) override;
  void SubscribeImpressions() override;
  void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                        std::string_view progression02, std::string_view progression03,
                        std::optional<int32_t> score) override;
  void AdEvent(AdAction action, AdType type, std::string_view sdkName,
               std::string_view placement) override;
  void ErrorEvent(ErrorSeverity severity, std::string_view message) override;

 private:
  std::shared_ptr<JsonLinesFile> file_;
};

class JsonLinesSocialClient final : public SocialClient {
 public:
  explicit JsonLinesSocialClient(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}
  void Initialize() override;

 private:
  std::shared_ptr<JsonLinesFile> file_;
};

// Records the configuration with the app token masked (MaskSecret), never in the clear.
class JsonLinesAttributionClient final : public AttributionClient {
 public:
  explicit JsonLinesAttributionClient(std::shared_ptr<JsonLinesFile> file)
      : file_(std::move(file)) {}
  void Start(const AttributionConfig& config) override;

 private:
  std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace engine
