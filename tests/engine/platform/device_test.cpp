/*
 * Tests the device object that gives the engine its platform services: network state, vibration
 * and the Android bridge. A bare Device answers with defaults, and the tests then install probes,
 * overrides, hosts or a fake bridge and watch how the answers change. The fake bridge records
 * calls and hands out numbered object handles, so a call sequence can be compared as data. The
 * interface scan is fed hand-linked lists instead of the machine's own, except in the last test,
 * which uses the real desktop services.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/fake_android_bridge.h"
#include "engine/platform/network_interfaces.h"
#include "engine/platform/platform_backend.h"
#include "tests/support/case_name.h"

namespace engine {
namespace {

TEST(DeviceTest, DefaultsDescribeAHeadlessRun) {
  Device device;
  EXPECT_EQ(device.GetPlatform(), Platform::Other);
  EXPECT_TRUE(device.IsPlaying());
  EXPECT_FALSE(device.NetworkReachable());
  EXPECT_EQ(device.Android(), nullptr);
  device.Vibration().HandheldVibrate();  // the null host: nothing happens
}

struct NetworkCase {
  std::optional<bool> probe;  // nullopt: no probe installed
  std::optional<bool> override_value;
  bool expected;
};

class DeviceNetworkTest : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(DeviceNetworkTest, OverrideWinsOverTheProbe) {
  const NetworkCase c = GetParam();
  Device device;
  if (c.probe) device.SetNetworkProbe([answer = *c.probe] { return answer; });
  device.SetNetworkOverride(c.override_value);
  EXPECT_EQ(device.NetworkReachable(), c.expected);
}

// The override replaces the probe in both directions: probe up with override down gives false,
// probe down with override up gives true. With neither, the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceNetworkTest,
    ::testing::Values(NetworkCase{std::nullopt, std::nullopt, false},
                      NetworkCase{std::nullopt, true, true}, NetworkCase{true, std::nullopt, true},
                      NetworkCase{false, std::nullopt, false}, NetworkCase{true, false, false},
                      NetworkCase{false, true, true}),
    [](const auto& info) {
      return test_support::IndexedCaseName(
          info,
          std::string("probe ") +
              (info.param.probe ? (*info.param.probe ? "up" : "down") : "none") + " override " +
              (info.param.override_value ? (*info.param.override_value ? "up" : "down") : "none"));
    });

TEST(DeviceTest, ProbeIsAskedAgainEachTime) {
  Device device;
  bool online = false;
  // Captured by reference, so a change of online reaches the device without installing a new
  // probe.
  device.SetNetworkProbe([&online] { return online; });
  EXPECT_FALSE(device.NetworkReachable());
  online = true;
  EXPECT_TRUE(device.NetworkReachable());
  device.SetNetworkOverride(false);
  EXPECT_FALSE(device.NetworkReachable());
  device.SetNetworkOverride(std::nullopt);
  EXPECT_TRUE(device.NetworkReachable());
}

TEST(DeviceTest, VibrationGoesToTheInstalledHostAndBackToNothing) {
  Device device;
  // The test keeps its own reference, to read the count after the device has let go of the host.
  auto host = std::make_shared<RecordingVibrationHost>();
  device.SetVibrationHost(host);
  device.Vibration().HandheldVibrate();
  device.Vibration().HandheldVibrate();
  EXPECT_EQ(host->Calls(), 2);

  device.SetVibrationHost(nullptr);
  device.Vibration().HandheldVibrate();
  EXPECT_EQ(host->Calls(), 2);
}

// The calls that game code makes to reach the vibrator service through the host activity.
void VibrateThroughBridge(AndroidBridge& bridge, int64_t milliseconds) {
  const JavaObject activity =
      bridge.GetStaticObjectField("org.example.HostActivity", "currentActivity");
  const JavaObject service = bridge.CallObjectMethod(activity, "getSystemService", "vibrator");
  // A denied service comes back empty, and then vibrate is not called at all.
  if (service) bridge.CallVoidMethod(service, "vibrate", milliseconds);
}

TEST(FakeAndroidBridgeTest, RecordsTheVibratorLookupAndCall) {
  Device device;
  auto bridge = std::make_shared<FakeAndroidBridge>();
  device.SetAndroidBridge(bridge);
  ASSERT_EQ(device.Android(), bridge.get());

  VibrateThroughBridge(*device.Android(), 250);

  using Kind = BridgeCall::Kind;
  // Handles count up from 1: the field read returns 1, which is the target of the second call, and
  // that returns 2, the target of vibrate. A void call has no result, so its last member is empty.
  const std::vector<BridgeCall> expected = {
      {Kind::GetStaticObjectField, {}, "org.example.HostActivity", "currentActivity", 0, {1}},
      {Kind::CallObjectMethod, {1}, "getSystemService", "vibrator", 0, {2}},
      {Kind::CallVoidMethod, {2}, "vibrate", "", 250, {}},
  };
  EXPECT_EQ(bridge->Calls(), expected);
}

TEST(FakeAndroidBridgeTest, CanDenyTheServiceAndPropagatesEmptyTargets) {
  FakeAndroidBridge bridge;
  bridge.SetObjectMethodsReturnEmpty(true);
  VibrateThroughBridge(bridge, 500);
  ASSERT_EQ(bridge.Calls().size(), 2u);
  EXPECT_FALSE(bridge.Calls()[1].result);

  bridge.ClearCalls();
  bridge.SetObjectMethodsReturnEmpty(false);
  bridge.SetStaticFieldsEmpty(true);
  VibrateThroughBridge(bridge, 500);
  // The activity is empty, yet the lookup on it is still recorded; its empty result then stops the
  // vibrate call.
  ASSERT_EQ(bridge.Calls().size(), 2u);
  EXPECT_FALSE(bridge.Calls()[0].result);
  EXPECT_FALSE(bridge.Calls()[1].result) << "a method called on an empty object returns empty";
}

TEST(FakeAndroidBridgeTest, EachObjectGetsAFreshHandle) {
  FakeAndroidBridge bridge;
  const JavaObject a = bridge.GetStaticObjectField("C", "f");
  const JavaObject b = bridge.GetStaticObjectField("C", "f");
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_NE(a, b);
}

// A hand-made getifaddrs list.
struct Interfaces {
  // The vector gets its full size before the linking, since growing it later could move the
  // entries and leave ifa_next dangling. A copy of the struct would still point into the first
  // one's entries.
  explicit Interfaces(const std::vector<unsigned>& flags) : entries(flags.size()) {
    for (size_t i = 0; i < flags.size(); ++i) {
      entries[i].ifa_flags = flags[i];
      entries[i].ifa_next = i + 1 < flags.size() ? &entries[i + 1] : nullptr;
    }
  }
  const ifaddrs* First() const { return entries.empty() ? nullptr : &entries[0]; }
  std::vector<ifaddrs> entries;
};

struct InterfaceCase {
  std::vector<unsigned> flags;
  bool reachable;
};

class NetworkInterfacesTest : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(NetworkInterfacesTest, OnlyAnUpNonLoopbackInterfaceCounts) {
  const Interfaces interfaces(GetParam().flags);
  EXPECT_EQ(AnyInterfaceUpBesidesLoopback(interfaces.First()), GetParam().reachable);
}

// A loopback that is up does not count, nor does an entry with no flags. In the last case the scan
// has to go past an interface that is down, and IFF_UP without IFF_RUNNING is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkInterfacesTest,
    ::testing::Values(InterfaceCase{{}, false}, InterfaceCase{{IFF_UP | IFF_LOOPBACK}, false},
                      InterfaceCase{{IFF_UP | IFF_LOOPBACK, 0u}, false},
                      InterfaceCase{{IFF_UP | IFF_LOOPBACK, IFF_UP | IFF_RUNNING}, true},
                      InterfaceCase{{IFF_BROADCAST, IFF_UP}, true}),
    [](const auto& info) {
      return test_support::IndexedCaseName(
          info, std::to_string(info.param.flags.size()) + " interfaces " +
                    (info.param.reachable ? "reachable" : "unreachable"));
    });

TEST(PlatformBackendTest, DesktopServicesAnswerLikeTheInterfaceScan) {
  Device device;
  UsePlatformServices(device);
  // The answer depends on the machine, so it is compared with a direct scan and not with a fixed
  // value.
  EXPECT_EQ(device.NetworkReachable(), DesktopNetworkReachable());
  device.Vibration().HandheldVibrate();
}

}  // namespace
}  // namespace engine
