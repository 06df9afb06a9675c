/*
 * Drives the boot scene frame by frame and checks when the service helpers, the game and the
 * network warning appear. Boot only instantiates the scene; the boot routine then advances as the
 * world is ticked, so a test sets the saved data, service clients, font check or platform first
 * and calls Boot afterwards. Time is counted from Boot in whole frames, and the checks sit on both
 * sides of the frame where a step falls due. The last test plays on to a lost level and searches
 * the log and the service records for values from the settings file.
 */
#include "game/init.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/platform/device.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "game/game.h"
#include "game/runway.h"
#include "game/user.h"
#include "game/utility.h"
#include "game_fixture.h"
#include "services/analytics_helper.h"
#include "services/corvanta_helper.h"
#include "services/social_helper.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "ui/no_net_warning_ui.h"
#include "ui/ui_root.h"

namespace {

using game_test::GameFixture;

// Shares its vector with the attribution client below, so one list shows the order of calls across
// both services. The vector is borrowed and must outlive the calls made on the client.
class JournalSocial final : public engine::SocialClient {
 public:
  explicit JournalSocial(std::vector<std::string>& journal) : journal_(journal) {}
  void Initialize() override { journal_.push_back("social Initialize"); }

 private:
  std::vector<std::string>& journal_;
};

class JournalAttribution final : public engine::AttributionClient {
 public:
  explicit JournalAttribution(std::vector<std::string>& journal) : journal_(journal) {}
  void Start(const engine::AttributionConfig&) override { journal_.push_back("attribution Start"); }

 private:
  std::vector<std::string>& journal_;
};

class BootTest : public GameFixture {
 protected:
  void Boot() { engine::InstantiatePath(world, "Scenes/Boot"); }
  static NoNetWarningUI* Warning() { return UIRoot::Instance().FindUI<NoNetWarningUI>(); }
  // False covers two states: the screen has not been loaded yet, and it is loaded but hidden.
  // Tests that care about the difference look at Warning() itself.
  static bool WarningShown() { return Warning() != nullptr && Warning()->Owner().ActiveSelf(); }
  static void SetOnline(bool online) { engine::CurrentDevice().SetNetworkOverride(online); }
};

TEST_F(BootTest, HelpersAtHalfASecondThenTheGameAndTheSplashInOneFrameAtOneSecond) {
  std::vector<std::string> journal;
  // The clients must be in place before Boot, because the social helper initialises its client as
  // soon as the helper is created.
  engine::ServiceClients::Of(world).SetSocial(std::make_shared<JournalSocial>(journal));
  engine::ServiceClients::Of(world).SetAttribution(std::make_shared<JournalAttribution>(journal));
  Boot();
  engine::SceneObject& splash = UIRoot::Instance().Splash->Owner();
  // Capture starts after Boot, so lines logged while the scene is instantiated stay out of the
  // exact comparisons below.
  engine::ScopedLogCapture log;
  Frame();  // the boot routine starts before Init's first frame
  // With the frame above this makes exactly 0.5 s of ticks, one frame before the helpers are due.
  Run(0.5f - game_test::kFrame);
  EXPECT_FALSE(AnalyticsHelper::HasInstance());
  EXPECT_FALSE(SocialHelper::HasInstance());
  EXPECT_FALSE(CorvantaHelper::HasInstance());
  Frame();  // 0.5 s after the start
  EXPECT_TRUE(AnalyticsHelper::HasInstance());
  EXPECT_TRUE(SocialHelper::HasInstance());
  EXPECT_TRUE(CorvantaHelper::HasInstance());
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"Initialize"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"social Initialize"}));
  Frame();  // the attribution client starts before its helper's first frame
  EXPECT_EQ(journal, (std::vector<std::string>{"social Initialize", "attribution Start"}));

  // The two frames just run are taken off, so the total is now exactly 1 s and the game is still
  // one frame away.
  Run(0.5f - 2 * game_test::kFrame);
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_TRUE(splash.ActiveSelf());
  EXPECT_TRUE(log.Lines().empty());
  Frame();  // 1 s after the start
  ASSERT_NE(Game::Instance(), nullptr);
  EXPECT_EQ(Game::Instance()->GameState(), Game::State::Ready);
  EXPECT_FALSE(splash.ActiveSelf());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"开始进入游戏"}));
  EXPECT_FALSE(Warning());  // online
  EXPECT_TRUE(Init::Instance().NoNetWarningTimer());
}

TEST_F(BootTest, WhileTheFontIsArrivingTheSplashStaysAndTheGameComesInTheFrameAfterIt) {
  bool arriving = true;
  // The lambda captures the local by reference, so clearing it later changes the answer at the
  // next check without installing a new one.
  engine::Resources::Of(world).SetFontArrivingCheck([&arriving] { return arriving; });
  Boot();
  engine::SceneObject& splash = UIRoot::Instance().Splash->Owner();
  Run(3.0f);  // long past the boot's second
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_TRUE(splash.ActiveSelf());
  EXPECT_TRUE(AnalyticsHelper::HasInstance()) << "the helpers do not wait for the font";

  arriving = false;
  // One frame is enough: the boot's second has already passed and is not counted again once the
  // font is there.
  Frame();
  ASSERT_NE(Game::Instance(), nullptr);
  EXPECT_EQ(Game::Instance()->GameState(), Game::State::Ready);
  EXPECT_FALSE(splash.ActiveSelf());
  EXPECT_TRUE(Init::Instance().NoNetWarningTimer());
}

TEST_F(BootTest, TheGameIsCreatedForTheSavedLevel) {
  Store().SetString("Morrowseed_SAVE_DATA", R"({"money":0,"level":3})");
  Boot();
  Run(1.0f + game_test::kFrame);
  ASSERT_NE(Game::Instance(), nullptr);
  EXPECT_FLOAT_EQ(Game::Instance()->GetRunway()->Length(), 36.0f);  // entry 3
}

TEST_F(BootTest, OfflineTheWarningComesWithTheGameAndGoesWithinASecondOfTheNetwork) {
  SetOnline(false);
  EXPECT_FALSE(Utility::CheckIsNetWork());
  Boot();
  Run(1.0f);
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_FALSE(Warning());
  Frame();  // the game's frame
  ASSERT_NE(Game::Instance(), nullptr);
  EXPECT_TRUE(WarningShown());

  SetOnline(true);
  // The cap ends the loop if the warning never goes; the check that it is hidden then fails
  // instead of the test hanging.
  int frames = 0;
  while (WarningShown() && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_LE(frames * game_test::kFrame, 1.0f);
  ASSERT_NE(Warning(), nullptr);  // hidden, still loaded for the next outage
  EXPECT_FALSE(Warning()->Owner().ActiveSelf());
  EXPECT_EQ(Game::Instance()->GameState(), Game::State::Ready);  // the game runs regardless
}

TEST_F(BootTest, OnlineThenOfflineTheCheckShowsAndHidesTheWarningEachSecond) {
  Boot();
  Run(1.0f + game_test::kFrame);
  ASSERT_NE(Game::Instance(), nullptr);
  SetOnline(false);
  // With a frame of k, the total so far is (1 + k) + (1 - 2k) = 2 - k seconds. The next frame
  // reaches 2 s, where the first check runs; the later ones fall at 3 s and 4 s.
  Run(1.0f - 2 * game_test::kFrame);
  EXPECT_FALSE(WarningShown());
  Frame();  // the first check
  EXPECT_TRUE(WarningShown());
  SetOnline(true);
  Run(1.0f - game_test::kFrame);
  EXPECT_TRUE(WarningShown());
  Frame();
  EXPECT_FALSE(WarningShown());
  SetOnline(false);
  Run(1.0f);
  EXPECT_TRUE(WarningShown());
  // One screen, shown and hidden again and again.
  size_t screens = 0;
  UIRoot& ui = UIRoot::Instance();
  // Counts the root's direct children, since FindUI returns a single screen and would not reveal a
  // second one created by the second outage.
  for (size_t i = 0; i < ui.Owner().ChildCount(); ++i) {
    if (ui.Owner().Child(i)->GetComponent<NoNetWarningUI>()) ++screens;
  }
  EXPECT_EQ(screens, 1u);
}

// Every string value of the test settings except the game's name.
std::vector<std::string> SecretValues() {
  std::ifstream in(MS_TEST_DATA_DIR "/game/Project.json");
  const nlohmann::json project = nlohmann::json::parse(in);
  std::vector<std::string> values;
  for (const auto& [group, fields] : project.items()) {
    for (const auto& [key, value] : fields.items()) {
      if (key == "GameName") continue;
      if (value.is_string()) values.push_back(value.get<std::string>());
      // Array elements must be strings, as get throws on another type. Numbers and booleans
      // directly in a group are passed over.
      if (value.is_array()) {
        for (const auto& v : value) values.push_back(v.get<std::string>());
      }
    }
  }
  return values;
}

// A file that cannot be opened gives an empty string, not an error, so a caller that searches for
// absent text also needs proof that something was written.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(BootTest, NoSettingValueReachesTheLogOrTheServiceRecords) {
  // The process id keeps test processes running at the same time out of each other's folder; the
  // removal below clears leftovers from an earlier process with the same id.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("morrowseed-boot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  engine::ServiceClients& clients = engine::ServiceClients::Of(world);
  clients.SetAnalytics(nullptr);  // the default clients, recording to files
  clients.SetDataDir(folder);
  // On this platform the analytics helper calls RequestTrackingAuthorization where it would
  // otherwise call Initialize.
  engine::CurrentDevice().SetPlatform(engine::Platform::IPhone);
  engine::ScopedLogCapture log;
  SetOnline(false);
  Boot();
  Run(2.0f);
  GameEvent<GEvent>::Dispatch(GEvent::GamingInputDown);
  ShoalSperm& shoal = *Game::Instance()->GetShoalSperm();
  // Killing the whole swarm loses the level, which produces the "Fail" record looked for below.
  for (const auto& member : shoal.Sperms()) member->Kill();
  Run(3.0f);
  ASSERT_EQ(Game::Instance()->GameState(), Game::State::Lose);
  const std::string records = ReadAll(folder / "analytics.jsonl") +
                              ReadAll(folder / "social.jsonl") +
                              ReadAll(folder / "attribution.jsonl");
  // These two finds show that the attribution and analytics records were really written, and that
  // the token appears only in shortened form, before the search for full values.
  EXPECT_NE(ReadAll(folder / "attribution.jsonl").find(R"("appToken":"qz…")"), std::string::npos);
  EXPECT_NE(ReadAll(folder / "analytics.jsonl").find(R"("status":"Fail")"), std::string::npos);
  // Without a captured line the inner loop below would pass without checking anything.
  ASSERT_FALSE(log.Lines().empty());
  for (const std::string& secret : SecretValues()) {
    for (const std::string& line : log.Lines()) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_EQ(records.find(secret), std::string::npos) << secret;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
