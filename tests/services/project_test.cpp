#include "services/project.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

class ProjectTest : public ::testing::Test {
 protected:
  void Root(const char* folder) {
    engine::Resources::Of(world).SetRoot(std::string(MS_TEST_DATA_DIR) + folder);
  }
  engine::World world;
};

TEST_F(ProjectTest, ReadsEveryGroupFromTheProjectResource) {
  Root("/game");
  const auto project = Project::Instance();
  const Setting& s = project->Setting;
  EXPECT_EQ(s.GameName, "Morrowseed");
  EXPECT_EQ(s.PackageName, "test.morrowseed.game");
  EXPECT_EQ(s.SocialAppId, "social-app-7hq2x9");
  EXPECT_EQ(s.DeepLinkLiveKey, "deeplink-live-k3y-5521");
  EXPECT_EQ(s.LiveAppLinks, (std::vector<std::string>{"https://links.example.test/morrowseed"}));
  EXPECT_EQ(s.MediationBannerAd, "unit-banner-a81c");
  EXPECT_EQ(s.MediationBigBannerAd, "unit-bigbanner-b72d");
  EXPECT_EQ(s.MediationInterstitialAd, "unit-inter-c63e");
  EXPECT_EQ(s.MediationRewardedVideoAd, "unit-rewarded-d54f");
  EXPECT_EQ(s.AdNetworkAppId, "adnet-app-e45a");
  EXPECT_EQ(s.VideoAdsGameId, "video-game-f36b");
  EXPECT_EQ(s.AnalyticsGameKey, "analytics-game-key-0f9e8d");
  EXPECT_EQ(s.AnalyticsSecretKey, "analytics-SECRET-1a2b3c4d");
  const MediatedNetworkKeys& k = project->MediatedNetworkKeys;
  EXPECT_EQ(k.NetworkA_sdk_key, "netA-sdk-SECRET-9911");
  EXPECT_EQ(k.NetworkB_app_id, "netB-app-8822");
  EXPECT_EQ(k.NetworkC_appId, "netC-app-7733");
  EXPECT_EQ(k.NetworkC_appKey, "netC-key-SECRET-6644");
  const CorvantaAbout& c = project->CorvantaAbout;
  EXPECT_EQ(c.AttributionAppToken, "qz7TOKENsecret42");
  EXPECT_TRUE(c.QualityServiceEnabled);
  EXPECT_EQ(c.MediationSdkKey, "mediation-sdk-SECRET-5555");
  EXPECT_TRUE(c.ConsentFlowEnabled);
  EXPECT_EQ(c.ConsentFlowPrivacyPolicyUrl, "https://example.test/privacy");
  EXPECT_EQ(c.ConsentFlowTermsOfServiceUrl, "https://example.test/terms");
  EXPECT_EQ(c.InterstitialAdUnitId, "cv-inter-4411");
  EXPECT_EQ(c.RewardedAdUnitId, "cv-rewarded-4422");
  EXPECT_EQ(c.RewardedInterstitialAdUnitId, "cv-rewinter-4433");
  EXPECT_EQ(c.BannerAdUnitId, "cv-banner-4444");
  EXPECT_EQ(c.MRecAdUnitId, "cv-mrec-4455");
}

TEST_F(ProjectTest, EveryAccessAsksTheResourceLoader) {
  Root("/game");
  EXPECT_EQ(Project::Instance()->Setting.GameName, "Morrowseed");
  // The loader's cache is the only holder: dropped, the next access loads afresh.
  Root("/game/other_project");
  engine::Resources::Of(world).ClearCache();
  EXPECT_EQ(Project::Instance()->Setting.GameName, "Other");
}

TEST_F(ProjectTest, MissingOrBrokenSettingsGiveOneLineAndEmptyValuesNeverASecret) {
  struct Case {
    const char* root;
    const char* line;
    const char* gameName;
  };
  const Case cases[] = {
      {"/game/no-such-folder",
       "Project.json: the publisher settings are missing (resource \"Project\"); every value "
       "empty, the save key is \"_SAVE_DATA\"",
       ""},
      {"/game/broken_project",
       "Project.json: line 2, column 1: unexpected end of input; expected '}' (publisher "
       "settings not loaded; every value empty)",
       ""},
      {"/game/wrong_project",
       "Project.json: /Setting/AnalyticsSecretKey: expected a string, found number (and 2 "
       "more); those settings keep their defaults",
       "Wrong"},
  };
  for (const Case& c : cases) {
    engine::World fresh;
    engine::Resources::Of(fresh).SetRoot(std::string(MS_TEST_DATA_DIR) + c.root);
    engine::ScopedLogCapture log;
    EXPECT_EQ(Project::Instance()->Setting.GameName, c.gameName);
    EXPECT_EQ(Project::Instance()->CorvantaAbout.ConsentFlowEnabled, false);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
    for (const std::string& line : log.Lines()) {
      EXPECT_EQ(line.find("987654321"), std::string::npos);
      EXPECT_EQ(line.find("SECRET"), std::string::npos);
      EXPECT_EQ(line.find("TOKEN"), std::string::npos);
    }
  }
}

TEST(ProjectFromText, UnknownKeysAndWrongTypesNameTheirPlace) {
  engine::World world;
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {R"({"Setting":{"Gamename":"x"}})",
       "P.json: /Setting/Gamename: unknown key; those settings keep their defaults"},
      {R"({"Settings":{}})", "P.json: /Settings: unknown key; those settings keep their defaults"},
      {R"({"Setting":[]})",
       "P.json: /Setting: expected an object, found array; those settings keep their defaults"},
      {R"({"Setting":{"LiveAppLinks":["a",3]}})",
       "P.json: /Setting/LiveAppLinks/1: expected a string, found number; those settings keep "
       "their defaults"},
      {R"({"CorvantaAbout":{"QualityServiceEnabled":"yes"}})",
       "P.json: /CorvantaAbout/QualityServiceEnabled: expected a boolean, found string; those "
       "settings keep their defaults"},
      {R"([1])",
       "P.json: /: expected an object, found array (publisher settings not loaded; every value "
       "empty)"},
  };
  for (const Case& c : cases) {
    engine::ScopedLogCapture log;
    Project::FromText(c.text, "P.json");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
  }
  engine::ScopedLogCapture quiet;
  const auto empty = Project::FromText("{}", "P.json");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(quiet.Lines().empty());
  EXPECT_EQ(empty->Setting.GameName, "");
}

}  // namespace
