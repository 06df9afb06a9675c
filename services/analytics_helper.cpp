/*
 * Starts the analytics client when the component is created and forwards level, ad and error
 * events to it. On iPhone, creation only asks for tracking authorization; whichever answer arrives
 * passes through a weak listener back to the helper, whose handler calls init(). On other
 * platforms the client is initialized at once. The event methods keep no state of their own: they
 * look up the client of the helper's world and pass the event on.
 */
#include "services/analytics_helper.h"

#include <memory>

#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/services/service_clients.h"

namespace {

// Handed to the client instead of the helper itself, so that an answer arriving after
// the helper is gone reaches nobody.
class WeakListener final : public engine::TrackingAuthorizationListener {
 public:
  explicit WeakListener(engine::Ref<AnalyticsHelper> helper) : helper_(helper) {}
  void OnTrackingNotDetermined() override {
    // The reference is resolved when the answer comes, not when the request is made; a null result
    // drops the answer.
    if (AnalyticsHelper* h = helper_.Get()) h->OnTrackingNotDetermined();
  }
  void OnTrackingRestricted() override {
    if (AnalyticsHelper* h = helper_.Get()) h->OnTrackingRestricted();
  }
  void OnTrackingDenied() override {
    if (AnalyticsHelper* h = helper_.Get()) h->OnTrackingDenied();
  }
  void OnTrackingAuthorized() override {
    if (AnalyticsHelper* h = helper_.Get()) h->OnTrackingAuthorized();
  }

 private:
  engine::Ref<AnalyticsHelper> helper_;
};

}  // namespace

std::string AnalyticsHelper::Name(AdState state) {
  switch (state) {
    case AdState::None:
      return "None";
    case AdState::AdOk:
      return "AdOk";
    case AdState::AdNo:
      return "AdNo";
  }
  return std::to_string(static_cast<int32_t>(state));
}

engine::AnalyticsClient& AnalyticsHelper::Client() const {
  return engine::ServiceClients::Of(GetWorld()).Analytics();
}

void AnalyticsHelper::OnCreate() {
  MonoSingleton<AnalyticsHelper>::OnCreate();
  // Also on a duplicate that the step above has just destroyed (its memory lives until the
  // end of the frame): the creation work runs on every instance, registered or not.
  if (engine::CurrentDevice().GetPlatform() == engine::Platform::IPhone) {
    Client().RequestTrackingAuthorization(
        std::make_shared<WeakListener>(engine::Ref<AnalyticsHelper>(this)));
  } else {
    Client().Initialize();
  }
}

void AnalyticsHelper::init() {
  engine::Log(kInitLogLine);
  Client().Initialize();
  Client().SubscribeImpressions();
}

void AnalyticsHelper::LogLevelStart(int level) {
  // Level 7 goes out as the closing number here, with an empty third text; finish and fail carry
  // it as the text "7" instead.
  Client().ProgressionEvent(engine::ProgressionStatus::Start, "1", "2", "", level);
}

void AnalyticsHelper::LogLevelFinish(int level, AdState adState) {
  // Level 7 with AdOk is sent as "1", "AdOk", "7" and the number 1: the ad state takes the place
  // of the fixed "2".
  Client().ProgressionEvent(engine::ProgressionStatus::Complete, "1", Name(adState),
                            std::to_string(level), 1);
}

void AnalyticsHelper::LogLevelFail(int level) {
  // A failed level carries no closing number at all, which is not the same as sending 0.
  Client().ProgressionEvent(engine::ProgressionStatus::Fail, "1", "2", std::to_string(level),
                            std::nullopt);
}

void AnalyticsHelper::LogAd(const std::string& sdkName, const std::string& adPlacement,
                            engine::AdType adtype, engine::AdAction actionType) {
  engine::Log(sdkName + "  " + adPlacement + " " + engine::Name(adtype) + "  " +
              engine::Name(actionType));
  Client().AdEvent(actionType, adtype, sdkName, adPlacement);
}

void AnalyticsHelper::LogAnalyticsError(const std::string& value, engine::ErrorSeverity severity) {
  engine::Log(value + " " + engine::Name(severity));
  Client().ErrorEvent(severity, value);
}
