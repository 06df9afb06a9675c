/*
 * Checks when two service helpers start their clients, and that they do so once. SocialHelper
 * starts its client as it is created. CorvantaHelper waits for the world's first tick and then
 * hands over a configuration whose token depends on the resources root. The fakes must be set in
 * the world before Instance() is called, and they count or keep the calls they get.
 */
#include <gtest/gtest.h>

#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "engine/services/service_clients.h"
#include "service_fakes.h"
#include "services/corvanta_helper.h"
#include "services/social_helper.h"

namespace services_test {

// Looks for the host object at the moment of the call, because a search made after the tick could
// not tell whether the object was there before the client started.
void FakeAttribution::Start(const engine::AttributionConfig& config) {
  starts.push_back(config);
  objectExistedAtStart =
      engine::World::Current().FindObjectByName(engine::AttributionClient::kObjectName) != nullptr;
}

}  // namespace services_test

namespace {

using services_test::FakeAttribution;
using services_test::FakeSocial;

TEST(SocialHelper, StartsItsClientOnceAtCreation) {
  engine::World world;
  auto social = std::make_shared<FakeSocial>();
  engine::ServiceClients::Of(world).SetSocial(social);
  SocialHelper::Instance();
  // The second call must return the helper that exists, without starting the client again.
  SocialHelper::Instance();
  EXPECT_EQ(social->initializations, 1);
  world.Tick(0.1f);
  EXPECT_EQ(social->initializations, 1);
}

TEST(CorvantaHelper, StartsTheAttributionClientBeforeItsFirstFrame) {
  engine::World world;
  // Set before the tick that starts the client, as the token expected below comes from this
  // folder.
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game");
  auto attribution = std::make_shared<FakeAttribution>();
  engine::ServiceClients::Of(world).SetAttribution(attribution);
  CorvantaHelper::Instance();
  // Creation alone starts nothing; the first tick does.
  EXPECT_TRUE(attribution->starts.empty());
  world.Tick(0.1f);
  ASSERT_EQ(attribution->starts.size(), 1u);
  const engine::AttributionConfig& config = attribution->starts[0];
  EXPECT_EQ(config.AppToken(), "qz7TOKENsecret42");
  EXPECT_EQ(config.Environment(), engine::AttributionEnvironment::Production);
  EXPECT_TRUE(config.AllowSuppressLogLevel());
  EXPECT_EQ(config.LogLevel(), engine::AttributionLogLevel::Info);
  EXPECT_TRUE(config.SendInBackground());
  EXPECT_TRUE(attribution->objectExistedAtStart);
  engine::SceneObject* host = world.FindObjectByName("AttributionClient");
  ASSERT_NE(host, nullptr);
  EXPECT_NE(host->GetComponent<engine::AttributionComponent>(), nullptr);
  world.Tick(0.1f);
  EXPECT_EQ(attribution->starts.size(), 1u);
}

TEST(CorvantaHelper, AnEmptyTokenIsPassedOnUnchanged) {
  engine::World world;
  // The folder does not exist, so no token is found. Start is still called, with an empty one.
  engine::Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/game/no-such-folder");
  auto attribution = std::make_shared<FakeAttribution>();
  engine::ServiceClients::Of(world).SetAttribution(attribution);
  CorvantaHelper::Instance();
  world.Tick(0.1f);
  ASSERT_EQ(attribution->starts.size(), 1u);
  EXPECT_EQ(attribution->starts[0].AppToken(), "");
}

}  // namespace
