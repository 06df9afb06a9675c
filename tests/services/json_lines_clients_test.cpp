/*
 * Calls the service clients and checks what they leave on disk, one JSON line per call in a file
 * for each client. The fixture gives each test its own world and folder; a test points the clients
 * at that folder with SetDataDir, makes its calls and compares what Records reads back. Records
 * checks the time of each line and strips it, so the rest can be compared as exact text. The
 * tracking request and the masking of secrets are checked directly on their results, without
 * files.
 */
#include "engine/services/json_lines_clients.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

#include "engine/scene/world.h"
#include "engine/services/service_clients.h"

namespace {

// Now in UTC as strftime writes "%Y-%m-%dT%H:%M:%SZ": such times sort as text.
std::string UtcNowText() {
  const std::time_t seconds = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // The format gives 20 characters and a terminator, so 32 bytes hold it whole.
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

class JsonLinesTest : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run at the same time apart. The folder is cleared
  // but not created, because WithoutAFolderCallsGoNowhere expects it to be absent.
  JsonLinesTest() {
    folder = std::filesystem::temp_directory_path() /
             ("morrowseed-services-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  ~JsonLinesTest() override { std::filesystem::remove_all(folder); }

  // Each line of the file without its "time" key, which must be present: the UTC time of
  // the call, to the second, as strftime writes it.
  std::vector<std::string> Records(const char* file) const {
    std::vector<std::string> records;
    // A file that doesn't exist yields no lines, so the result is empty and the caller's
    // comparison fails.
    std::ifstream in(folder / file);
    std::string line;
    // Taken after the test's calls, as `since` is taken before them. Both are cut to whole seconds
    // like the records, so equal times must pass.
    const std::string until = UtcNowText();
    while (std::getline(in, line)) {
      nlohmann::ordered_json record = nlohmann::ordered_json::parse(line);
      // ordered_json keeps the keys as they stand in the file, so this also checks that the time
      // comes first, and dump() below repeats the file's order.
      EXPECT_TRUE(record.begin().key() == "time") << line;
      const std::string time = record.value("time", "");
      EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << time;
      EXPECT_LE(since, time);
      EXPECT_LE(time, until);
      record.erase("time");
      records.push_back(record.dump());
    }
    return records;
  }

  engine::World world;
  std::filesystem::path folder;
  std::string since = UtcNowText();
};

TEST_F(JsonLinesTest, EachCallIsOneLineInItsClientsFile) {
  engine::ServiceClients& clients = engine::ServiceClients::Of(world);
  clients.SetDataDir(folder);
  clients.Analytics().Initialize();
  // A score or third part that isn't given has no key in its line: this call has a score of 12 and
  // no progression03, the next has progression03 "12" and no score.
  clients.Analytics().ProgressionEvent(engine::ProgressionStatus::Start, "1", "2", "", 12);
  clients.Analytics().ProgressionEvent(engine::ProgressionStatus::Fail, "1", "2", "12",
                                       std::nullopt);
  clients.Analytics().AdEvent(engine::AdAction::Show, engine::AdType::Banner, "sdk", "home");
  clients.Analytics().ErrorEvent(engine::ErrorSeverity::Error, "oops");
  clients.Social().Initialize();
  engine::AttributionConfig config("qz7TOKENsecret42", engine::AttributionEnvironment::Production,
                                   true);
  // Set before Start, whose record shows the value.
  config.SetSendInBackground(true);
  clients.Attribution().Start(config);

  EXPECT_EQ(
      Records("analytics.jsonl"),
      (std::vector<std::string>{
          R"({"call":"Initialize"})",
          R"({"call":"ProgressionEvent","status":"Start","progression01":"1","progression02":"2","score":12})",
          R"({"call":"ProgressionEvent","status":"Fail","progression01":"1","progression02":"2","progression03":"12"})",
          R"({"call":"AdEvent","action":"Show","type":"Banner","sdkName":"sdk","placement":"home"})",
          R"({"call":"ErrorEvent","severity":"Error","message":"oops"})"}));
  EXPECT_EQ(Records("social.jsonl"), (std::vector<std::string>{R"({"call":"Initialize"})"}));
  EXPECT_EQ(
      Records("attribution.jsonl"),
      (std::vector<std::string>{
          R"({"call":"Start","appToken":"qz…","environment":"production","allowSuppressLogLevel":true,"logLevel":"info","sendInBackground":true})"}));
}

TEST_F(JsonLinesTest, WithoutAFolderCallsGoNowhere) {
  engine::ServiceClients& clients = engine::ServiceClients::Of(world);
  clients.Analytics().Initialize();
  clients.Social().Initialize();
  EXPECT_FALSE(std::filesystem::exists(folder));
  clients.SetDataDir(folder);
  clients.Social().Initialize();
  // One line, not two: the Initialize made before a folder was set is not kept and written later.
  EXPECT_EQ(Records("social.jsonl").size(), 1u);
  // An empty path stops the writing again, and the line already in the file stays.
  clients.SetDataDir({});
  clients.Social().Initialize();
  EXPECT_EQ(Records("social.jsonl").size(), 1u);
}

TEST_F(JsonLinesTest, TheDefaultTrackingRequestAnswersNotDetermined) {
  struct Listener final : engine::TrackingAuthorizationListener {
    std::string answer;
    void OnTrackingNotDetermined() override { answer = "not determined"; }
    void OnTrackingRestricted() override { answer = "restricted"; }
    void OnTrackingDenied() override { answer = "denied"; }
    void OnTrackingAuthorized() override { answer = "authorized"; }
  };
  auto listener = std::make_shared<Listener>();
  engine::ServiceClients::Of(world).Analytics().RequestTrackingAuthorization(listener);
  // Read straight after the request, so the answer has to arrive within the call itself.
  EXPECT_EQ(listener->answer, "not determined");
}

TEST(MaskSecret, ShowsAtMostTwoCharactersOfALongAsciiSecret) {
  // Seven characters are hidden whole, while eight show the first two. The last case is ten bytes
  // long but not ASCII, so none of it is shown.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ab", "…"},
      {"abcdefg", "…"},
      {"abcdefgh", "ab…"},
      {"qz7TOKENsecret42", "qz…"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "…"},
  };
  for (const auto& [secret, masked] : cases)
    EXPECT_EQ(engine::MaskSecret(secret), masked) << secret;
}

}  // namespace
