/*
 * Drives AnalyticsHelper against a recording fake and compares what reaches the analytics client
 * and the log. The fake is put into a world's service clients first; the first Instance() call in
 * that world then creates the helper, which starts its client. The platform decides how: on Other
 * and Android at once, on IPhone only after the tracking question has been answered. World, client
 * and platform therefore have to be set before Instance(), and tests that go through several cases
 * build a new world for each.
 */
#include "services/analytics_helper.h"

#include <gtest/gtest.h>

#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/services/service_clients.h"
#include "service_fakes.h"

namespace {

using engine::ProgressionStatus;
using services_test::FakeAnalytics;
using services_test::Progression;

class AnalyticsHelperTest : public ::testing::Test {
 protected:
  // The body runs after both members are built, so the fake is in place before a test can create
  // the helper.
  AnalyticsHelperTest() { engine::ServiceClients::Of(world).SetAnalytics(client); }
  engine::World world;
  std::shared_ptr<FakeAnalytics> client = std::make_shared<FakeAnalytics>();
};

TEST_F(AnalyticsHelperTest, LevelEventsCarryTheirFixedProgressions) {
  AnalyticsHelper& helper = AnalyticsHelper::Instance();
  helper.LogLevelStart(12);
  helper.LogLevelFail(12);
  helper.LogLevelFinish(5, AnalyticsHelper::AdState::AdOk);
  helper.LogLevelFinish(7, AnalyticsHelper::AdState::None);
  helper.LogLevelFinish(8, AnalyticsHelper::AdState::AdNo);
  // The level travels in a different place for each event: as the score of a start, and as the
  // third progression of a fail or a finish. A fail has no score, while a finish has the fixed
  // score 1 and the ad state as its second progression. The comparison covers the order of the
  // events as well.
  const std::vector<Progression> expected = {
      {ProgressionStatus::Start, "1", "2", "", 12},
      {ProgressionStatus::Fail, "1", "2", "12", std::nullopt},
      {ProgressionStatus::Complete, "1", "AdOk", "5", 1},
      {ProgressionStatus::Complete, "1", "None", "7", 1},
      {ProgressionStatus::Complete, "1", "AdNo", "8", 1},
  };
  EXPECT_EQ(client->progressions, expected);
}

TEST_F(AnalyticsHelperTest, AdsAndErrorsAreLoggedThenSent) {
  AnalyticsHelper& helper = AnalyticsHelper::Instance();
  // Begins after the helper exists, so lines written at its creation do not count.
  engine::ScopedLogCapture log;
  helper.LogAd("A", "B", engine::AdType::RewardedVideo, engine::AdAction::Clicked);
  helper.LogAnalyticsError("disk full", engine::ErrorSeverity::Warning);
  // The spaces are part of the expected text, two after the sdk and two before the action. The log
  // puts the message before the severity, while the client's record has the severity first.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"A  B RewardedVideo  Clicked", "disk full Warning"}));
  ASSERT_EQ(client->ads.size(), 1u);
  EXPECT_EQ(client->ads[0].action, engine::AdAction::Clicked);
  EXPECT_EQ(client->ads[0].type, engine::AdType::RewardedVideo);
  EXPECT_EQ(client->ads[0].sdk, "A");
  EXPECT_EQ(client->ads[0].placement, "B");
  ASSERT_EQ(client->errors.size(), 1u);
  EXPECT_EQ(client->errors[0].first, engine::ErrorSeverity::Warning);
  EXPECT_EQ(client->errors[0].second, "disk full");
}

TEST_F(AnalyticsHelperTest, ElsewhereTheClientStartsAtCreationWithoutTheLogLine) {
  for (const engine::Platform platform : {engine::Platform::Other, engine::Platform::Android}) {
    // A helper belongs to its world, so only a new world makes Instance() create one again and
    // lets the second platform be tried.
    engine::World fresh;
    auto fake = std::make_shared<FakeAnalytics>();
    engine::ServiceClients::Of(fresh).SetAnalytics(fake);
    engine::CurrentDevice().SetPlatform(platform);
    // Has to be open before Instance(), since the lines in question would be written during
    // creation.
    engine::ScopedLogCapture log;
    AnalyticsHelper::Instance();
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"Initialize"}));
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(AnalyticsHelperTest, OnIPhoneEveryAuthorisationAnswerStartsTheClient) {
  using Answer = void (engine::TrackingAuthorizationListener::*)();
  // Pointers to the four listener methods let one loop give every answer. A refusal has to start
  // the client just as a consent does.
  const Answer answers[] = {&engine::TrackingAuthorizationListener::OnTrackingNotDetermined,
                            &engine::TrackingAuthorizationListener::OnTrackingRestricted,
                            &engine::TrackingAuthorizationListener::OnTrackingDenied,
                            &engine::TrackingAuthorizationListener::OnTrackingAuthorized};
  for (const Answer answer : answers) {
    engine::World fresh;
    auto fake = std::make_shared<FakeAnalytics>();
    engine::ServiceClients::Of(fresh).SetAnalytics(fake);
    engine::CurrentDevice().SetPlatform(engine::Platform::IPhone);
    engine::ScopedLogCapture log;
    AnalyticsHelper::Instance();
    // Until the answer comes, only the question has been asked and Initialize is still missing.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"RequestTrackingAuthorization"}));
    ASSERT_EQ(fake->listeners.size(), 1u);
    ((*fake->listeners[0]).*answer)();
    // The answer adds both calls, with Initialize before SubscribeImpressions.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"RequestTrackingAuthorization", "Initialize",
                                                     "SubscribeImpressions"}));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{std::string(AnalyticsHelper::kInitLogLine)}));
  }
}

TEST_F(AnalyticsHelperTest, AnAnswerAfterTheHelperIsGoneReachesNobody) {
  engine::CurrentDevice().SetPlatform(engine::Platform::IPhone);
  AnalyticsHelper& helper = AnalyticsHelper::Instance();
  ASSERT_EQ(client->listeners.size(), 1u);
  // Destroys the owning object at once, so `helper` must not be used from here on. The fake still
  // keeps the listener, and the late answer can be given; it must not add an Initialize.
  world.DestroyNow(&helper.Owner());
  client->listeners[0]->OnTrackingAuthorized();
  EXPECT_EQ(client->calls, (std::vector<std::string>{"RequestTrackingAuthorization"}));
}

}  // namespace
