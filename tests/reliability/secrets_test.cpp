// No key, token or identifier of the publisher settings ever leaves the process: a whole
// game boots headless on content whose Project.json holds unique values, plays a level with
// the trace on, and none of those values appears in standard output, standard error, the
// log, the trace or any file of the data folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "core/game_event.h"
#include "core/gevent.h"
#include "engine/math/vec.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "reliability_support.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 600;
constexpr float kFrameTime = 1.0f / 30.0f;

// Every text value of the settings but the game's name (which is the save key's prefix, by
// design in the preference file): a value no other text of the game could contain.
std::map<std::string, std::string> SecretValues() {
  std::map<std::string, std::string> values;
  for (const char* field : {"PackageName",
                            "SocialAppId",
                            "DeepLinkLiveKey",
                            "MediationBannerAd",
                            "MediationBigBannerAd",
                            "MediationInterstitialAd",
                            "MediationRewardedVideoAd",
                            "AdNetworkAppId",
                            "VideoAdsGameId",
                            "AnalyticsGameKey",
                            "AnalyticsSecretKey",
                            "NetworkA_sdk_key",
                            "NetworkB_app_id",
                            "NetworkC_appId",
                            "NetworkC_appKey",
                            "AttributionAppToken",
                            "MediationSdkKey",
                            "ConsentFlowPrivacyPolicyUrl",
                            "ConsentFlowTermsOfServiceUrl",
                            "InterstitialAdUnitId",
                            "RewardedAdUnitId",
                            "RewardedInterstitialAdUnitId",
                            "BannerAdUnitId",
                            "MRecAdUnitId",
                            "LiveAppLink"}) {
    values[field] = "Zq" + std::string(field) + "-7c41e9d2-secret";
  }
  return values;
}

std::string ProjectJson(const std::map<std::string, std::string>& v) {
  const nlohmann::ordered_json project = {
      {"Setting",
       {{"GameName", "Morrowseed"},
        {"PackageName", v.at("PackageName")},
        {"SocialAppId", v.at("SocialAppId")},
        {"DeepLinkLiveKey", v.at("DeepLinkLiveKey")},
        {"LiveAppLinks", {v.at("LiveAppLink")}},
        {"MediationBannerAd", v.at("MediationBannerAd")},
        {"MediationBigBannerAd", v.at("MediationBigBannerAd")},
        {"MediationInterstitialAd", v.at("MediationInterstitialAd")},
        {"MediationRewardedVideoAd", v.at("MediationRewardedVideoAd")},
        {"AdNetworkAppId", v.at("AdNetworkAppId")},
        {"VideoAdsGameId", v.at("VideoAdsGameId")},
        {"AnalyticsGameKey", v.at("AnalyticsGameKey")},
        {"AnalyticsSecretKey", v.at("AnalyticsSecretKey")}}},
      {"MediatedNetworkKeys",
       {{"NetworkA_sdk_key", v.at("NetworkA_sdk_key")},
        {"NetworkB_app_id", v.at("NetworkB_app_id")},
        {"NetworkC_appId", v.at("NetworkC_appId")},
        {"NetworkC_appKey", v.at("NetworkC_appKey")}}},
      {"CorvantaAbout",
       {{"AttributionAppToken", v.at("AttributionAppToken")},
        {"QualityServiceEnabled", true},
        {"MediationSdkKey", v.at("MediationSdkKey")},
        {"ConsentFlowEnabled", true},
        {"ConsentFlowPrivacyPolicyUrl", v.at("ConsentFlowPrivacyPolicyUrl")},
        {"ConsentFlowTermsOfServiceUrl", v.at("ConsentFlowTermsOfServiceUrl")},
        {"InterstitialAdUnitId", v.at("InterstitialAdUnitId")},
        {"RewardedAdUnitId", v.at("RewardedAdUnitId")},
        {"RewardedInterstitialAdUnitId", v.at("RewardedInterstitialAdUnitId")},
        {"BannerAdUnitId", v.at("BannerAdUnitId")},
        {"MRecAdUnitId", v.at("MRecAdUnitId")}}}};
  return project.dump(2);
}

// Sends what a file descriptor receives to a file for the lifetime of the object.
class Redirect {
 public:
  Redirect(int fd, const fs::path& file) : fd_(fd) {
    std::fflush(nullptr);
    saved_ = ::dup(fd_);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out != nullptr) {
      ::dup2(::fileno(out), fd_);
      std::fclose(out);
    }
  }
  ~Redirect() {
    std::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_ = -1;
};

// Clicks the active button of that name, if there is one.
void ClickIfShown(engine::World& world, std::string_view name) {
  engine::SceneObject* object = world.FindObjectByName(name);
  if (object == nullptr || !object->ActiveInHierarchy()) return;
  if (auto* button = object->GetComponent<engine::Button>()) button->Click();
}

// Plays like a person would: presses and steers through a level, loses and regains the
// network on the way, lets go, and on the result screen takes the reward once, then skips.
void Play(engine::World& world, uint64_t frame) {
  const uint64_t phase = frame % 150;
  if (phase == 60) GameEvent<GEvent>::Dispatch(GEvent::GamingInputDown);
  if (phase > 60 && phase < 140) {
    const float sideways = (frame / 20) % 2 == 0 ? 6.0f : -6.0f;
    GameEvent<GEvent>::Dispatch(GEvent::GamingInputMove, engine::Vec2(sideways, 0.0f));
  }
  if (phase == 140) GameEvent<GEvent>::Dispatch(GEvent::GamingInputUp);
  if (frame == 100) engine::Runtime::Of(world).GetDevice().SetNetworkOverride(false);
  if (frame == 130) engine::Runtime::Of(world).GetDevice().SetNetworkOverride(true);
  if (phase == 0) {
    ClickIfShown(world, frame < 300 ? "RewardBtn" : "SkipBtn");
    ClickIfShown(world, "RetryBtn");
  }
}

TEST(Secrets, NoSettingValueLeavesThroughOutputLogTraceOrDataFiles) {
  TempFolder work("secrets");
  const fs::path content = work / "content";
  fs::copy(TestDataDir() / "game", content, fs::copy_options::recursive);
  const std::map<std::string, std::string> secrets = SecretValues();
  WriteFile(content / "Project.json", ProjectJson(secrets));

  AppOptions options;
  options.headless = true;
  options.frames = kFrames;
  options.dt = kFrameTime;
  options.seed = 7;
  options.data_dir = work / "data";
  options.trace = work / "trace.jsonl";

  std::vector<std::string> log_lines;
  uint64_t frames_run = 0;
  {
    Redirect out(STDOUT_FILENO, work / "stdout.txt");
    Redirect err(STDERR_FILENO, work / "stderr.txt");
    engine::ScopedLogCapture log(engine::ScopedLogCapture::Mode::AlsoForward);
    GameApp app(options);
    std::string error;
    ASSERT_TRUE(app.Boot(content, error)) << error;
    uint64_t frame = 0;
    app.SetFrameHook([&frame](engine::World& world) { Play(world, frame++); });
    while (!app.Done()) app.Frame(kFrameTime);
    frames_run = app.FramesRun();
    log_lines = log.Lines();
  }
  ASSERT_EQ(frames_run, static_cast<uint64_t>(kFrames));

  // What left the process: its output, its log and every file it wrote.
  std::map<std::string, std::string> outputs = {
      {"stdout", ReadFile(work / "stdout.txt")},
      {"stderr", ReadFile(work / "stderr.txt")},
      {"trace", ReadFile(options.trace)},
  };
  for (const std::string& line : log_lines) outputs["log"] += line + "\n";
  for (const auto& entry : fs::recursive_directory_iterator(options.data_dir)) {
    if (entry.is_regular_file()) outputs[entry.path().filename().string()] = ReadFile(entry.path());
  }
  // The run did write what is searched: the trace, the saved progress and the clients' calls.
  EXPECT_NE(outputs["trace"].find("\"frame\":600"), std::string::npos);
  EXPECT_FALSE(outputs["prefs.json"].empty()) << "nothing was saved";
  EXPECT_FALSE(outputs["attribution.jsonl"].empty()) << "the attribution client never started";
  for (const auto& [where, text] : outputs) {
    for (const auto& [field, value] : secrets) {
      EXPECT_EQ(text.find(value), std::string::npos) << field << " appears in " << where;
    }
  }
}

}  // namespace
}  // namespace reliability
