/*
 * Stands in for the engine's analytics, social and attribution clients, so that a test can look at
 * what was sent to them. FakeAnalytics writes each call's name to one list, which keeps the order
 * across kinds of call, and puts the arguments in a separate list per kind. The n-th "AdEvent" in
 * calls therefore belongs to the n-th entry of ads, and progressions and errors pair up likewise.
 */
#pragma once
// Fakes of the three outside clients that record every call, in one journal.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/analytics_client.h"
#include "engine/services/attribution_client.h"
#include "engine/services/social_client.h"

namespace services_test {

struct Progression {
  engine::ProgressionStatus status = engine::ProgressionStatus::Undefined;
  std::string p1, p2, p3;
  // Optional so that an event sent without a score stays distinct from one with a score of 0; the
  // defaulted comparison tells them apart too.
  std::optional<int32_t> score;
  friend bool operator==(const Progression&, const Progression&) = default;
};

class FakeAnalytics final : public engine::AnalyticsClient {
 public:
  std::vector<std::string> calls;
  std::vector<Progression> progressions;
  // The fake never answers a request itself. It shares ownership of the listener, so a test can
  // call it later, at the moment it chooses.
  std::vector<std::shared_ptr<engine::TrackingAuthorizationListener>> listeners;
  struct Ad {
    engine::AdAction action;
    engine::AdType type;
    std::string sdk, placement;
  };
  std::vector<Ad> ads;
  std::vector<std::pair<engine::ErrorSeverity, std::string>> errors;

  void Initialize() override { calls.push_back("Initialize"); }
  void RequestTrackingAuthorization(
      std::shared_ptr<engine::TrackingAuthorizationListener> listener) override {
    calls.push_back("RequestTrackingAuthorization");
    listeners.push_back(std::move(listener));
  }
  void SubscribeImpressions() override { calls.push_back("SubscribeImpressions"); }
  void ProgressionEvent(engine::ProgressionStatus status, std::string_view p1, std::string_view p2,
                        std::string_view p3, std::optional<int32_t> score) override {
    calls.push_back("ProgressionEvent");
    // The views are copied into strings because the caller's text need not outlive the call.
    progressions.push_back({status, std::string(p1), std::string(p2), std::string(p3), score});
  }
  void AdEvent(engine::AdAction action, engine::AdType type, std::string_view sdk,
               std::string_view placement) override {
    calls.push_back("AdEvent");
    ads.push_back({action, type, std::string(sdk), std::string(placement)});
  }
  void ErrorEvent(engine::ErrorSeverity severity, std::string_view message) override {
    calls.push_back("ErrorEvent");
    errors.emplace_back(severity, std::string(message));
  }
};

class FakeSocial final : public engine::SocialClient {
 public:
  int initializations = 0;
  void Initialize() override { ++initializations; }
};

class FakeAttribution final : public engine::AttributionClient {
 public:
  std::vector<engine::AttributionConfig> starts;
  bool objectExistedAtStart = false;
  void Start(const engine::AttributionConfig& config) override;
};

}  // namespace services_test
