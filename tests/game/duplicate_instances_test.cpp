// A second copy of a single-instance type is destroyed at once by the holder's step, and the
// type's own creation work still runs on it: the saved progress is loaded into the
// duplicate, the service clients are started again. The registered instance is untouched.
// The duplicate's memory lives until the end of the frame, so the work is memory-safe.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/device.h"
#include "engine/services/service_clients.h"
#include "engine/services/social_client.h"
#include "game/user.h"
#include "game_fixture.h"
#include "services/analytics_helper.h"
#include "services/social_helper.h"

namespace {

using game_test::GameFixture;

class CountingSocial final : public engine::SocialClient {
 public:
  void Initialize() override { ++initializations; }
  int initializations = 0;
};

class DuplicateInstances : public GameFixture {
 protected:
  // Adds a T on a fresh object while one is registered; the raw pointer is valid until
  // the end of the frame only.
  template <class T>
  T* AddDuplicate() {
    engine::SceneObject* other = world.CreateObject("Elsewhere");
    T* duplicate = other->AddComponent<T>();
    EXPECT_FALSE(engine::Ref<T>(duplicate)) << "destroyed at once";
    EXPECT_EQ(other->GetComponent<T>(), nullptr);
    EXPECT_TRUE(other->IsAlive()) << "only the component goes";
    EXPECT_EQ(other->Name(), "Elsewhere");
    return duplicate;
  }
};

TEST_F(DuplicateInstances, AUserDuplicateLoadsTheSavedProgressIntoItself) {
  Store().SetString("Morrowseed_SAVE_DATA", R"({"money":5,"level":3})");
  User& registered = User::Instance();
  Store().SetString("Morrowseed_SAVE_DATA", R"({"money":9,"level":6})");
  User* duplicate = AddDuplicate<User>();
  EXPECT_EQ(duplicate->Data().level, 6);  // read before the end of the frame
  EXPECT_EQ(duplicate->Data().money, 9);
  EXPECT_EQ(&User::Instance(), &registered);
  EXPECT_EQ(registered.Data().level, 3);
  Frame();  // the duplicate's memory goes here
  EXPECT_EQ(User::Instance().Data().level, 3);
}

TEST_F(DuplicateInstances, AnAnalyticsHelperDuplicateStartsTheClientAgain) {
  AnalyticsHelper& registered = AnalyticsHelper::Instance();
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"Initialize"}));
  AddDuplicate<AnalyticsHelper>();
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"Initialize", "Initialize"}));
  EXPECT_EQ(&AnalyticsHelper::Instance(), &registered);
  Frame();
}

TEST_F(DuplicateInstances, OnIPhoneTheDuplicateRequestsTheAuthorisationAgain) {
  engine::CurrentDevice().SetPlatform(engine::Platform::IPhone);
  AnalyticsHelper::Instance();
  AddDuplicate<AnalyticsHelper>();
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"RequestTrackingAuthorization",
                                                        "RequestTrackingAuthorization"}));
  Frame();
  engine::CurrentDevice().SetPlatform(engine::Platform::Other);
}

TEST_F(DuplicateInstances, ASocialHelperDuplicateStartsTheClientAgain) {
  auto social = std::make_shared<CountingSocial>();
  engine::ServiceClients::Of(world).SetSocial(social);
  SocialHelper& registered = SocialHelper::Instance();
  EXPECT_EQ(social->initializations, 1);
  AddDuplicate<SocialHelper>();
  EXPECT_EQ(social->initializations, 2);
  EXPECT_EQ(&SocialHelper::Instance(), &registered);
  Frame();
  EXPECT_EQ(social->initializations, 2);
}

}  // namespace
