/*
 * Checks that the publisher settings in Project.json reach the right members of Project, and that
 * faulty input is reported in one exact log line. The fixture tests point a world's resource
 * loader at a test data folder and then read through Project::Instance(), which takes no world, so
 * the root has to be set first. The FromText test skips the loader and hands JSON text straight to
 * the parser. Both ways of loading are judged by the values that result and by the lines a
 * ScopedLogCapture holds.
 */
#include "services/project.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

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

// Where each authored key lands. The expected values come from the fixture file itself, and
// the table must cover every key of the fixture, so a key read into the wrong member (or not
// read at all) fails by name.
struct FieldCase {
  const char* group;
  const char* key;
  nlohmann::json (*read)(const Project&);
};

// One row names its key once and uses it twice: MS_FIELD(Setting, GameName) gives the strings
// "Setting" and "GameName" for the JSON lookup and a lambda returning p.Setting.GameName. The
// lambda captures nothing, which is what lets it convert to the plain function pointer in
// FieldCase.
#define MS_FIELD(group, key)                                                   \
  FieldCase {                                                                  \
#group, #key, [](const Project& p) { return nlohmann::json(p.group.key); } \
  }
const FieldCase kFields[] = {
    MS_FIELD(Setting, GameName),
    MS_FIELD(Setting, PackageName),
    MS_FIELD(Setting, SocialAppId),
    MS_FIELD(Setting, DeepLinkLiveKey),
    MS_FIELD(Setting, LiveAppLinks),
    MS_FIELD(Setting, MediationBannerAd),
    MS_FIELD(Setting, MediationBigBannerAd),
    MS_FIELD(Setting, MediationInterstitialAd),
    MS_FIELD(Setting, MediationRewardedVideoAd),
    MS_FIELD(Setting, AdNetworkAppId),
    MS_FIELD(Setting, VideoAdsGameId),
    MS_FIELD(Setting, AnalyticsGameKey),
    MS_FIELD(Setting, AnalyticsSecretKey),
    MS_FIELD(MediatedNetworkKeys, NetworkA_sdk_key),
    MS_FIELD(MediatedNetworkKeys, NetworkB_app_id),
    MS_FIELD(MediatedNetworkKeys, NetworkC_appId),
    MS_FIELD(MediatedNetworkKeys, NetworkC_appKey),
    MS_FIELD(CorvantaAbout, AttributionAppToken),
    MS_FIELD(CorvantaAbout, QualityServiceEnabled),
    MS_FIELD(CorvantaAbout, MediationSdkKey),
    MS_FIELD(CorvantaAbout, ConsentFlowEnabled),
    MS_FIELD(CorvantaAbout, ConsentFlowPrivacyPolicyUrl),
    MS_FIELD(CorvantaAbout, ConsentFlowTermsOfServiceUrl),
    MS_FIELD(CorvantaAbout, InterstitialAdUnitId),
    MS_FIELD(CorvantaAbout, RewardedAdUnitId),
    MS_FIELD(CorvantaAbout, RewardedInterstitialAdUnitId),
    MS_FIELD(CorvantaAbout, BannerAdUnitId),
    MS_FIELD(CorvantaAbout, MRecAdUnitId),
};
#undef MS_FIELD

TEST_F(ProjectTest, EveryAuthoredKeyLandsInItsOwnMember) {
  Root("/game");
  std::ifstream file(std::string(MS_TEST_DATA_DIR) + "/game/Project.json");
  const nlohmann::json fixture = nlohmann::json::parse(file);
  const auto project = Project::Instance();
  size_t fixture_keys = 0;
  // Keys sit one level down, so the group sizes are summed. The table has 13 + 4 + 11 = 28 rows,
  // and a key added to the fixture without a row breaks the equality below.
  for (const auto& group : fixture.items()) fixture_keys += group.value().size();
  EXPECT_EQ(std::size(kFields), fixture_keys) << "a key of the fixture has no row here";
  for (const FieldCase& f : kFields) {
    // This must be an ASSERT: fixture is const, and operator[] on a const json object with an
    // absent key is undefined behaviour, so the next line may only run once the key is known to
    // exist.
    ASSERT_TRUE(fixture[f.group].contains(f.key)) << f.group << "/" << f.key;
    EXPECT_EQ(f.read(*project), fixture[f.group][f.key]) << f.group << "/" << f.key;
  }
}

TEST_F(ProjectTest, EveryAccessAsksTheResourceLoader) {
  Root("/game");
  EXPECT_EQ(Project::Instance()->Setting.GameName, "Morrowseed");
  // The loader's cache is the only holder: dropped, the next access loads afresh.
  Root("/game/other_project");
  engine::Resources::Of(world).ClearCache();
  EXPECT_EQ(Project::Instance()->Setting.GameName, "Other");
}

// The first two roots yield no settings at all, while the third loads with only its wrongly typed
// fields left at their defaults, so GameName is still "Wrong".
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
    // A new world for each case brings its own resource loader, so settings cached for the
    // previous root cannot answer for this one.
    engine::World fresh;
    engine::Resources::Of(fresh).SetRoot(std::string(MS_TEST_DATA_DIR) + c.root);
    engine::ScopedLogCapture log;
    EXPECT_EQ(Project::Instance()->Setting.GameName, c.gameName);
    // This second access must add nothing to the log, since exactly one line is expected after
    // both.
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
  // The line gives the path of the offending value, with array elements by index: in ["a",3] the
  // number is element 1. Key names are case-sensitive, so "Gamename" is unknown. A root that is no
  // object rejects the whole text, whereas the other faults cost only the settings concerned.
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
  // Absent keys are not a fault: an empty object loads silently and leaves the defaults in place.
  const auto empty = Project::FromText("{}", "P.json");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(quiet.Lines().empty());
  EXPECT_EQ(empty->Setting.GameName, "");
}

}  // namespace
