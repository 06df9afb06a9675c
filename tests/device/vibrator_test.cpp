// Vibration by platform: the Android vibrator service through the host activity (looked
// up once, then reused), nothing on iPhone, the one-shot handheld call elsewhere.

#include "device/vibrator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/fake_android_bridge.h"
#include "engine/platform/vibration_host.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"

namespace {

using engine::BridgeCall;
using engine::JavaObject;
using Kind = engine::BridgeCall::Kind;

// Gives each test a new world with a fake Android bridge and a recording vibration host, so a test
// can check both that the right route was used and that the other stayed untouched.
class VibratorTest : public ::testing::Test {
 protected:
  // The members declared below are already built when this body runs. The fixture keeps its own
  // shared pointers, so the records stay readable even after a test takes the bridge away from the
  // device.
  VibratorTest() {
    device().SetAndroidBridge(bridge);
    device().SetVibrationHost(host);
  }
  engine::Device& device() { return engine::Runtime::Of(world).GetDevice(); }

  // Builds the record expected for the activity lookup. The last field is the handle the call
  // returned, with 0 for none; a static field has no receiver, hence the empty braces.
  static BridgeCall Lookup(int64_t activity) {
    return {Kind::GetStaticObjectField, {}, "app.morrowseed.HostActivity",
            "currentActivity",          0,  {activity}};
  }
  // Here the activity is the receiver and the returned handle is the service that later vibrate
  // calls must go to.
  static BridgeCall Service(int64_t activity, int64_t service) {
    return {Kind::CallObjectMethod, {activity}, "getSystemService", "vibrator", 0, {service}};
  }
  static BridgeCall Vibrate(int64_t service, int64_t ms) {
    return {Kind::CallVoidMethod, {service}, "vibrate", "", ms, {}};
  }

  engine::World world;
  std::shared_ptr<engine::FakeAndroidBridge> bridge = std::make_shared<engine::FakeAndroidBridge>();
  std::shared_ptr<engine::RecordingVibrationHost> host =
      std::make_shared<engine::RecordingVibrationHost>();
};

// The instance lives on an object in the world, so a new world starts without one.
TEST_F(VibratorTest, IsCreatedOnFirstUse) {
  EXPECT_FALSE(Vibrator::HasInstance());
  Vibrator& first = Vibrator::Instance();
  EXPECT_EQ(&Vibrator::Instance(), &first);
  EXPECT_EQ(first.Owner().Name(), "Vibrator");
}

TEST_F(VibratorTest, AndroidLooksTheServiceUpOnceAndReusesIt) {
  device().SetPlatform(engine::Platform::Android);
  Vibrator::Instance().Vibrate(250);
  Vibrator::Instance().Vibrate(Vibration::LONG);
  Vibrator::Instance().Vibrate(500);
  // Three vibrations make five calls: the fake numbers its handles in order, so the activity is 1
  // and the service 2, and only the vibrate call repeats. LONG and a plain 500 give the same call.
  const std::vector<BridgeCall> expected = {Lookup(1), Service(1, 2), Vibrate(2, 250),
                                            Vibrate(2, 500), Vibrate(2, 500)};
  EXPECT_EQ(bridge->Calls(), expected);
  EXPECT_EQ(host->Calls(), 0);
}

TEST_F(VibratorTest, AndroidTriesTheLookupAgainAfterItYieldedNone) {
  device().SetPlatform(engine::Platform::Android);
  bridge->SetObjectMethodsReturnEmpty(true);
  Vibrator::Instance().Vibrate(Vibration::MEDIUM);
  EXPECT_EQ(bridge->Calls(), (std::vector<BridgeCall>{Lookup(1), Service(1, 0)}))
      << "no service: nothing to vibrate";

  bridge->ClearCalls();
  bridge->SetObjectMethodsReturnEmpty(false);
  Vibrator::Instance().Vibrate(Vibration::MEDIUM);
  // A failed attempt caches nothing, not even the activity. Clearing the calls does not restart
  // the numbering, and the empty service used no number, so the new activity is 2 and the service
  // 3.
  EXPECT_EQ(bridge->Calls(), (std::vector<BridgeCall>{Lookup(2), Service(2, 3), Vibrate(3, 250)}));
}

TEST_F(VibratorTest, AndroidWithoutARunningActivityAsksNothingOfIt) {
  device().SetPlatform(engine::Platform::Android);
  bridge->SetStaticFieldsEmpty(true);
  Vibrator::Instance().Vibrate(100);
  // With handle 0 for the activity, the chain ends before getSystemService is called.
  EXPECT_EQ(bridge->Calls(), (std::vector<BridgeCall>{Lookup(0)}));
  bridge->SetStaticFieldsEmpty(false);
  Vibrator::Instance().Vibrate(100);
  // The empty lookup used no number either, so the activity is now 1 and the service 2.
  EXPECT_EQ(bridge->Calls().back(), Vibrate(2, 100));
}

// A missing bridge does not fall back to the handheld call: the host count stays 0.
TEST_F(VibratorTest, AndroidWithoutABridgeDoesNothing) {
  device().SetPlatform(engine::Platform::Android);
  device().SetAndroidBridge(nullptr);
  Vibrator::Instance().Vibrate(250);
  EXPECT_TRUE(bridge->Calls().empty());
  EXPECT_EQ(host->Calls(), 0);
}

TEST_F(VibratorTest, IPhoneMakesNoPlatformCallAtAll) {
  device().SetPlatform(engine::Platform::IPhone);
  Vibrator::Instance().Vibrate(250);
  Vibrator::Instance().Vibrate(Vibration::VERY_LONG);
  EXPECT_TRUE(bridge->Calls().empty());
  EXPECT_EQ(host->Calls(), 0);
}

TEST_F(VibratorTest, OtherPlatformsUseTheOneShotHandheldCallWithoutADuration) {
  device().SetPlatform(engine::Platform::Other);
  Vibrator::Instance().Vibrate(250);
  Vibrator::Instance().Vibrate(Vibration::SHORT);
  // The host only counts calls, so 250 and SHORT look alike to it.
  EXPECT_EQ(host->Calls(), 2);
  EXPECT_TRUE(bridge->Calls().empty());
}

// These values reach the Android service unchanged as milliseconds, so changing one changes how
// long the phone vibrates.
TEST(VibrationTest, NamedDurationsInMilliseconds) {
  EXPECT_EQ(static_cast<int64_t>(Vibration::SHORT), 100);
  EXPECT_EQ(static_cast<int64_t>(Vibration::MEDIUM), 250);
  EXPECT_EQ(static_cast<int64_t>(Vibration::LONG), 500);
  EXPECT_EQ(static_cast<int64_t>(Vibration::VERY_LONG), 1000);
}

}  // namespace
