// Bad input of every kind the game reads — the level table, templates, the publisher
// settings, screens, the saved record and the preference file — loaded the way the game
// loads it: broken JSON, wrong types, missing keys, huge and negative numbers, non-ASCII and
// very long names, paths that try to leave the resources folder. Each fault gives one clear
// line naming the file and the place; nothing crashes; nothing saved is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "core/saturating.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/game.h"
#include "game/game_data.h"
#include "game/level_config.h"
#include "game/user.h"
#include "reliability_support.h"
#include "services/project.h"
#include "ui/gaming_ui.h"
#include "ui/ui_root.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// A message stays readable: a name of 10^5 characters is shortened, not copied whole.
constexpr size_t kLongestClearLine = 1000;
// A hundred times the longest line allowed, so a message that copied it whole would fail
// ExpectClearLines.
const std::string kLongName(100000, 'n');
// The expected lines in the tables below spell this key out, so they have to change with it.
constexpr const char* kSaveKey = "Morrowseed_SAVE_DATA";

// One bad input and what loading it must log: `parts` all appear together in exactly one
// line (none: nothing is logged), and no more than `lines` lines are logged in all (a
// second line may tell what the fault leads to, e.g. a screen that is not shown).
struct BadInput {
  // Becomes the last part of the test's name. gtest accepts only letters, digits and underscores
  // there, and no name twice within a suite.
  std::string name;
  std::string text;
  std::vector<std::string> parts;
  // An upper limit, not an exact count: a case that allows two lines also passes with one.
  size_t lines = 1;
};

// gtest finds this function through the argument's type and prints a failing parameter with it.
// Without it the struct would be shown as raw bytes.
void PrintTo(const BadInput& c, std::ostream* out) {
  *out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<BadInput>& info) {
  return info.param.name;
}

// Judges a captured log against one case. The length limit holds for every line, expected or not.
// A case without parts demands silence. Otherwise one line, and only one, must hold all the parts
// in any order; parts spread over two lines do not count, because each line is meant to name both
// the file and the place.
void ExpectClearLines(const std::vector<std::string>& lines, const BadInput& c) {
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kLongestClearLine) << line.substr(0, 300) << "…";
  }
  if (c.parts.empty()) {
    // The message after << is built only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(lines.empty()) << lines.front().substr(0, 300);
    return;
  }
  // Keeps a fault from setting off a series of follow-up messages.
  EXPECT_LE(lines.size(), c.lines);
  int naming = 0;
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& part : c.parts) all = all && line.find(part) != std::string::npos;
    naming += all ? 1 : 0;
  }
  // Collected for the failure message alone, with each line cut to 300 characters so that the very
  // long names do not flood it.
  std::string shown;
  for (const std::string& line : lines) shown += "\n  " + line.substr(0, 300);
  EXPECT_EQ(naming, 1) << "lines logged:" << shown;
}

// ---- the level table ----

class LevelTableBadInput : public ::testing::TestWithParam<BadInput> {
 protected:
  // gtest makes a new fixture for each case, so no case sees the file of another.
  TempFolder resources_{"bad_level"};
};

TEST_P(LevelTableBadInput, OneLineNamingTheFileAndThePlace) {
  // Written before Instance is called, since the table is read on that first call.
  WriteFile(resources_ / "Level.json", GetParam().text);
  engine::World world;
  engine::Resources::Of(world).SetRoot(resources_.path());
  engine::ScopedLogCapture log;
  const LevelConfig& table = LevelConfig::Instance();
  ExpectClearLines(log.Lines(), GetParam());
  // A text that is no table gives no level; an entry that cannot be read is left out
  // (its line names it) and the entries around it are played.
  if (GetParam().parts.empty()) {
    EXPECT_TRUE(table.Skipped.empty());
  } else if (GetParam().parts[0].find("/Level/") != std::string::npos) {
    // An expected line with "/Level/" in it points into an entry, which means the table itself was
    // accepted and just that entry was left out.
    EXPECT_EQ(table.Skipped.size(), 1u);
    // Where a readable entry stands beside the bad one, as in WrongType, it has ID 1, and a new
    // case has to follow this. With no neighbour the list is empty and the loop checks nothing.
    for (const LevelData& level : table.Level) EXPECT_EQ(level.ID, 1);
  } else {
    EXPECT_TRUE(table.Level.empty());
  }
}

// Numbers fail at different stages. 3000000000 is valid JSON but above the int32_t limit of
// 2147483647, so the line gives the path /Level/0/ID. 1e999 is above the largest double, about
// 1.8e308, so reading the JSON fails and the line gives a position: sixteen characters come before
// the number, hence column 17. The first part of a case also steers the test, which looks there
// for "/Level/".
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTableBadInput,
    ::testing::Values(
        BadInput{"BrokenJson", "{\"Level\":[{\"ID\":1,}]}", {"Level.json: line 1, column 19"}},
        BadInput{"NotAnObject", "[1,2]", {"Level.json: /: expected an object"}},
        BadInput{"WrongType",
                 R"({"Level":[{"ID":1,"SceneId":1},{"ID":"two","SceneId":1}]})",
                 {"Level.json: /Level/1/ID: expected an integer, found string"}},
        BadInput{"MissingKey",
                 R"({"Level":[{"ID":1}]})",
                 {"Level.json: /Level/0/SceneId: missing required field"}},
        BadInput{"HugeNumber",
                 R"({"Level":[{"ID":3000000000,"SceneId":1}]})",
                 {"Level.json: /Level/0/ID:", "out of range"}},
        BadInput{"NumberBeyondDouble",
                 R"({"Level":[{"ID":1e999,"SceneId":1}]})",
                 {"Level.json: line 1, column 17", "out of range"}},
        BadInput{"FractionForAnInteger",
                 R"({"Level":[{"ID":1.5,"SceneId":1}]})",
                 {"Level.json: /Level/0/ID: expected an integer, found number 1.5"}},
        BadInput{"NegativeNumbersAreIds", R"({"Level":[{"ID":-1,"SceneId":-7}]})", {}},
        BadInput{"NonAsciiCellIds",
                 R"({"Level":[{"ID":1,"SceneId":1,"Cell":[{"Data":["ñ_日本"]}]}]})",
                 {}},
        BadInput{"VeryLongCellId",
                 R"({"Level":[{"ID":1,"SceneId":1,"Cell":[{"Data":[")" + kLongName + R"("]}]}]})",
                 {}},
        BadInput{"VeryLongUnknownKeyIsIgnored",
                 R"({"Level":[{"ID":1,"SceneId":1,")" + kLongName + R"(":0}]})",
                 {}}),
    CaseName);

// A cell id is a path below the cell folder: one that climbs out is refused when the runway
// is built, one that names nothing is reported, the runway falls back to its default cell
// in both cases, and the level is still played.
TEST(LevelTableCellIds, IdsThatLeaveTheCellFolderOrNameNothingFallBack) {
  struct Case {
    std::string id;
    bool refused;  // by the path check, with a line of its own
  };
  // The path check judges the form of an id: parent steps, a leading slash, backslashes, a "."
  // step and a colon are refused. Non-ASCII letters and great length are allowed, so those two ids
  // pass and then simply name no template.
  const Case cases[] = {{"../../Level", true}, {"/etc/passwd", true}, {"..\\..\\Level", true},
                        {"a/./b", true},       {"c:x", true},         {"ñ_日本", false},
                        {kLongName, false}};
  // Templates name their components by type, so the types must be registered before the first
  // template is built.
  RegisterAllComponents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.substr(0, 40));
    engine::World world;
    engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
    // The first scene's screen holder and win performance, which a level needs.
    ASSERT_NE(engine::InstantiatePath(world, "Prefab/UIRoot"), nullptr);
    ASSERT_NE(engine::InstantiatePath(world, "Prefab/WinPerform"), nullptr);
    LevelConfig table;
    // The id is the sole candidate of the one cell in the first level, so CreateGame(1) is sure to
    // use it.
    table.Level = {LevelData{1, 1, {LevelCellData{{c.id}}}}, LevelData{2, 1, {}}};
    // Puts this table in place of the one from the resource folder; it has to happen before the
    // game is created.
    LevelConfig::Use(table);
    // Started after the preparation, so just the lines of CreateGame are counted.
    engine::ScopedLogCapture log;
    ASSERT_NE(Game::CreateGame(1), nullptr);
    // A refused id leaves two lines, the refusal and the fallback; one that names nothing leaves
    // the fallback line alone.
    EXPECT_EQ(LinesWith(log.Lines(), "refused").size(), c.refused ? 1u : 0u);
    EXPECT_EQ(LinesWith(log.Lines(), "Runway: no cell template \"Prefab/RunwayCells/").size(), 1u);
    for (const std::string& line : log.Lines()) {
      EXPECT_LE(line.size(), kLongestClearLine) << line.substr(0, 300) << "…";
    }
  }
}

// ---- object templates ----

class TemplateBadInput : public ::testing::TestWithParam<BadInput> {
 protected:
  // Good.json is a faultless template with a child named "Label". The override case nests it and
  // addresses "Nope", so the missing child is the one thing wrong there.
  void SetUp() override {
    RegisterAllComponents();
    WriteFile(
        resources_ / "Prefab" / "Good.json",
        R"({"name":"Good","children":[{"name":"Label","components":[{"type":"TextLabel"}]}]})");
  }
  TempFolder resources_{"bad_template"};
};

TEST_P(TemplateBadInput, OneLineNamingTheFileAndThePlaceAndNothingBuilt) {
  // The file name matters: the NestsItself case refers to "Prefab/Bad", which is this very file.
  WriteFile(resources_ / "Prefab" / "Bad.json", GetParam().text);
  engine::World world;
  engine::Resources::Of(world).SetRoot(resources_.path());
  engine::ScopedLogCapture log;
  engine::SceneObject* root = engine::InstantiatePath(world, "Prefab/Bad");
  ExpectClearLines(log.Lines(), GetParam());
  if (!GetParam().parts.empty()) {
    EXPECT_EQ(root, nullptr);
    // The fault may lie deep in the template, after objects that are fine. Even then the world
    // must stay empty, so no half-built object is left for a caller to find.
    EXPECT_EQ(world.LiveObjectCount(), 0u) << "nothing is instantiated from a faulty template";
  } else {
    EXPECT_NE(root, nullptr);
  }
  // One frame afterwards shows that the world still runs, both after a refusal and with the
  // accepted objects in it.
  world.Tick(1.0f / 60.0f);
}

// Each number breaks a different limit. 1e39 fits a double but not a float, whose largest value is
// about 3.4e38. 3000000000 is too large for an int32_t. 1e999 does not even fit a double, so its
// line gives a text position: the number starts after thirteen characters, at column 14. The cases
// that allow two or three lines are those where a loader reports first and the template's own
// error follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateBadInput,
    ::testing::Values(
        BadInput{"BrokenJson",
                 "{\"name\": \"Bad\",\n \"children\": [}",
                 {"Prefab/Bad.json", "not valid JSON"}},
        BadInput{"NotAnObject", "[]", {"Prefab/Bad.json: /: a template must be a JSON object"}},
        BadInput{"WrongType",
                 R"({"components":[{"type":"TextLabel","text":5}]})",
                 {"Prefab/Bad.json: /components/0/text: expected a string"}},
        BadInput{
            "WrongTypeOfAVector", R"({"position":[0,"up",0]})", {"Prefab/Bad.json: /position"}},
        BadInput{"MissingType",
                 R"({"components":[{"text":"x"}]})",
                 {"Prefab/Bad.json: /components/0: a component needs a \"type\" string"}},
        BadInput{"UnknownType",
                 R"({"components":[{"type":"NoSuchThing"}]})",
                 {"Prefab/Bad.json: /components/0/type: unknown component type"}},
        BadInput{"HugeNumber",
                 R"({"position":[1e39,0,0]})",
                 {"Prefab/Bad.json: /position", "out of range"}},
        BadInput{"HugeInteger",
                 R"({"components":[{"type":"TextLabel","alignment":3000000000}]})",
                 {"Prefab/Bad.json: /components/0/alignment", "out of range"}},
        BadInput{"NumberBeyondDouble",
                 R"({"position":[1e999,0,0]})",
                 {"Prefab/Bad.json", "line 1, column 14", "out of range"}},
        BadInput{"NegativeScaleIsAllowed", R"({"scale":[-1,1,1]})", {}},
        BadInput{"NonAsciiName", R"({"name":"Ñame 日本語 ✓"})", {}},
        BadInput{"VeryLongName", R"({"name":")" + kLongName + R"("})", {}},
        BadInput{"VeryLongUnknownField",
                 R"({"components":[{"type":"TextLabel",")" + kLongName + R"(":1}]})",
                 {"Prefab/Bad.json: /components/0/nnnn", "unknown field"}},
        BadInput{"DanglingReference",
                 R"({"components":[{"type":"UIRoot","UICamera":"Nowhere"}]})",
                 {"Prefab/Bad.json: /components/0/UICamera", "Nowhere"}},
        BadInput{"NestedTemplateMissing",
                 R"({"children":[{"template":"Prefab/NoSuch"}]})",
                 {"Prefab/Bad.json: /children/0/template", "Prefab/NoSuch"}},
        BadInput{
            "NestedOverrideOfAMissingObject",
            R"({"children":[{"template":"Prefab/Good","overrides":{"Nope":{"active":false}}}]})",
            {"Prefab/Bad.json: /children/0/overrides/Nope"}},
        BadInput{"NestsItself",
                 R"({"children":[{"template":"Prefab/Bad"}]})",
                 {"Prefab/Bad.json: /children/0/template", "nest too deeply"}},
        BadInput{"DeepChildren",
                 [] {
                   // Builds 100000 objects, each the single child of the one before, around an
                   // empty innermost object. The text is valid JSON, so a limit on nesting has to
                   // stop it; without one, building level by level could use up the stack. The
                   // message is tested as well: the full path to the innermost object would have
                   // more than a million characters, far over the allowed line length.
                   std::string deep;
                   for (int i = 0; i < 100000; ++i) deep += R"({"children":[)";
                   deep += "{}";
                   for (int i = 0; i < 100000; ++i) deep += "]}";
                   return deep;
                 }(),
                 {"Prefab/Bad.json: /children/0/children/0", "nest"}},
        // A path that leaves the folder: the loader's refusal, then the template's error.
        BadInput{"NestedPathClimbsOut",
                 R"({"children":[{"template":"../Prefab/Good"}]})",
                 {"Prefab/Bad.json: /children/0/template", "../Prefab/Good"},
                 2},
        BadInput{"NestedPathIsAbsolute",
                 R"({"children":[{"template":"/etc/passwd"}]})",
                 {"Prefab/Bad.json: /children/0/template", "/etc/passwd"},
                 2},
        BadInput{"NestedPathWithBackslashes",
                 R"({"children":[{"template":"Prefab\\..\\..\\Level"}]})",
                 {"Prefab/Bad.json: /children/0/template"},
                 2},
        BadInput{"NestedPathWithNul",
                 R"({"children":[{"template":"Prefab/Good\u0000.txt"}]})",
                 {"Prefab/Bad.json: /children/0/template"},
                 2},
        // The loader's refusal, the material's own "not found", then the template's error.
        BadInput{"AssetPathClimbsOut",
                 R"({"components":[{"type":"MeshRenderer","material":"../../etc/passwd"}]})",
                 {"Prefab/Bad.json: /components/0/material"},
                 3}),
    CaseName);

// ---- the publisher settings ----

// A value of the settings that must never appear in a message.
constexpr const char* kSecretValue = "SECRET-do-not-log-7Qx";

class SettingsBadInput : public ::testing::TestWithParam<BadInput> {
 protected:
  TempFolder resources_{"bad_settings"};
};

// The secret is planted as the value, or inside the value, of settings that cannot be used. A
// message may name the key and the kind of value found, but must not quote the value.
TEST_P(SettingsBadInput, OneLineNamingTheFileAndThePlaceNeverAValue) {
  WriteFile(resources_ / "Project.json", GetParam().text);
  engine::World world;
  engine::Resources::Of(world).SetRoot(resources_.path());
  engine::ScopedLogCapture log;
  const std::shared_ptr<const Project> project = Project::Instance();
  // Unreadable settings still give an object, so a caller gets defaults and not a null pointer.
  ASSERT_NE(project, nullptr);
  ExpectClearLines(log.Lines(), GetParam());
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(kSecretValue), std::string::npos) << line;
  }
}

// Puts the given text unchanged behind a valid GameName in the Setting group. The caller supplies
// the key and the value as finished JSON, quotes included, and the rest of the file is sound, so
// the fault is the caller's alone.
std::string Settings(const std::string& setting) {
  return R"({"Setting":{"GameName":"Morrowseed",)" + setting + "}}";
}

// Two columns depend on the lengths of the texts. In BrokenJson 35 characters come before the
// secret, and the secret with its quotes has 23, so the text breaks off at column 59; another
// kSecretValue length moves that number. In NumberBeyondDouble the wrapper of Settings takes 36
// characters and the quoted key with its colon 17, so the number starts at column 54.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBadInput,
    ::testing::Values(
        BadInput{"BrokenJson",
                 "{\"Setting\": {\"AnalyticsSecretKey\": \"" + std::string(kSecretValue) + "\"",
                 {"Project.json: line 1, column 59", "publisher settings not loaded"}},
        BadInput{"NotAnObject",
                 "[\"" + std::string(kSecretValue) + "\"]",
                 {"Project.json: /: expected an object"}},
        BadInput{"WrongType",
                 Settings(R"("AnalyticsSecretKey":[")" + std::string(kSecretValue) + R"("])"),
                 {"Project.json: /Setting/AnalyticsSecretKey: expected a string, found array"}},
        BadInput{"WrongTypeOfAGroup",
                 R"({"CorvantaAbout":")" + std::string(kSecretValue) + R"("})",
                 {"Project.json: /CorvantaAbout: expected an object, found string"}},
        BadInput{"WrongTypeInAList",
                 Settings(R"("LiveAppLinks":["a",7])"),
                 {"Project.json: /Setting/LiveAppLinks/1: expected a string, found number"}},
        BadInput{"HugeNumberForAFlag",
                 R"({"CorvantaAbout":{"QualityServiceEnabled":123456789012345678901234567890}})",
                 {"Project.json: /CorvantaAbout/QualityServiceEnabled: expected a boolean"}},
        BadInput{"NegativeNumberForAText",
                 Settings(R"("VideoAdsGameId":-1)"),
                 {"Project.json: /Setting/VideoAdsGameId: expected a string, found number"}},
        BadInput{"NumberBeyondDouble",
                 Settings(R"("VideoAdsGameId":-1e999)"),
                 {"Project.json: line 1, column 54", "out of range"}},
        BadInput{"UnknownKey",
                 Settings(R"("AnalyticsSecretKee":")" + std::string(kSecretValue) + R"(")"),
                 {"Project.json: /Setting/AnalyticsSecretKee: unknown key"}},
        BadInput{"VeryLongUnknownKey",
                 Settings("\"" + kLongName + "\":\"x\""),
                 {"Project.json: /Setting/nnnn", "unknown key"}},
        BadInput{"MissingKeysKeepTheirDefaults", R"({"Setting":{}})", {}},
        BadInput{"NonAsciiValues", Settings(R"("PackageName":"ñ.日本.✓")"), {}}),
    CaseName);

// ---- screens ----

struct ScreenCase {
  // Names the test; the name inside expected stays blank.
  std::string name;
  std::string path;                        // what the game asks the holder to show
  std::optional<std::string> screen_text;  // UI/GamingUI.json; none: no such file
  // Only its parts and lines are used, because the faulty text is in screen_text.
  BadInput expected;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenBadInput : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    RegisterAllComponents();
    // The screen holder is the real one, copied from the test data, so the requested screen is the
    // one thing that can fail.
    WriteFile(resources_ / "Prefab" / "UIRoot.json",
              ReadFile(TestDataDir() / "game" / "Prefab" / "UIRoot.json"));
  }
  TempFolder resources_{"bad_screen"};
};

TEST_P(ScreenBadInput, NothingShownAndTheScreenNamed) {
  // Without a text no file is written, and the request meets a path that does not exist.
  if (GetParam().screen_text)
    WriteFile(resources_ / "UI" / "GamingUI.json", *GetParam().screen_text);
  engine::World world;
  engine::Resources::Of(world).SetRoot(resources_.path());
  ASSERT_NE(engine::InstantiatePath(world, "Prefab/UIRoot"), nullptr);
  UIRoot& holder = UIRoot::Instance();
  // Counted before the request: a screen that is built and then refused has to be taken away
  // again, which a null result alone would not show.
  const size_t screens = holder.Owner().ChildCount();
  // Building the holder is left out of the capture.
  engine::ScopedLogCapture log;
  EXPECT_EQ(holder.ShowUI<GamingUI>(GetParam().path), nullptr);
  ExpectClearLines(log.Lines(), GetParam().expected);
  EXPECT_EQ(holder.Owner().ChildCount(), screens) << "nothing is left under the holder";
  // A frame after the refusal would bring out anything the failed screen left behind in the world.
  world.Tick(1.0f / 60.0f);
}

// MissingItsComponent is a valid template, but its root lacks the GamingUI component the caller
// asked for, so the refusal comes from the holder in a single line. Where two lines are allowed,
// the broken template or refused path may be reported first and the screen that is not shown after
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenBadInput,
    ::testing::Values(ScreenCase{"MissingItsComponent",
                                 "UI/GamingUI",
                                 R"({"name":"GamingUI"})",
                                 {"", "", {"screen \"UI/GamingUI\" not shown", "GamingUI"}}},
                      ScreenCase{"MissingPath",
                                 "UI/GamingUI",
                                 std::nullopt,
                                 {"", "", {"screen \"UI/GamingUI\" not shown"}}},
                      ScreenCase{"BrokenJson",
                                 "UI/GamingUI",
                                 R"({"name":"GamingUI",)",
                                 {"", "", {"UI/GamingUI.json", "not valid JSON"}, 2}},
                      ScreenCase{
                          "FaultyComponent",
                          "UI/GamingUI",
                          R"({"components":[{"type":"GamingUI","Processbar":"Nowhere"}]})",
                          {"", "", {"UI/GamingUI.json: /components/0/Processbar", "Nowhere"}, 2}},
                      ScreenCase{"PathClimbsOut",
                                 "../Prefab/UIRoot",
                                 std::nullopt,
                                 {"", "", {"\"../Prefab/UIRoot\"", "not shown"}, 2}},
                      ScreenCase{"VeryLongPath",
                                 "UI/" + kLongName,
                                 std::nullopt,
                                 {"", "", {"screen \"UI/nnnn", "not shown"}, 2}}),
    [](const auto& info) { return info.param.name; });

// ---- the saved record ----

struct RecordCase {
  BadInput input;  // the stored text and the line its loading logs
  // What the player has after loading. A field that cannot be used takes its starting value, money
  // 0 or level 1, and a good field beside it is kept.
  GameData loaded;
  bool kept;  // the stored text is kept under the unreadable key
};

void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << c.input.name;
}

class SavedRecordBadInput : public ::testing::TestWithParam<RecordCase> {
 protected:
  // A game process on the data folder: its store is the real preference file.
  struct Process {
    // The folder and the store are set before anyone asks for the User, which loads its record on
    // first use. When the struct goes out of scope its world goes too, much as if the program had
    // been closed.
    explicit Process(const fs::path& data_dir) {
      engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
      engine::Runtime::Of(world).SetPreferences(
          std::make_unique<engine::FilePreferenceStore>(data_dir));
    }
    engine::World world;
  };
  TempFolder data_dir_{"bad_record"};
};

TEST_P(SavedRecordBadInput, OneLineNamingTheKeyAndThePlaceAndTheTextKept) {
  const RecordCase& c = GetParam();
  {
    // This store is closed before the game opens the same folder, so the text really travels
    // through the file. The preference file itself is sound; just the record inside it is bad.
    engine::FilePreferenceStore store(data_dir_.path());
    store.SetString(kSaveKey, c.input.text);
    ASSERT_TRUE(store.Flush());
  }
  {
    Process game(data_dir_.path());
    // Started once the store is in place, so that only what loading the record logs is counted.
    engine::ScopedLogCapture log;
    User& user = User::Instance();
    ExpectClearLines(log.Lines(), c.input);
    EXPECT_EQ(user.Data().money, c.loaded.money);
    EXPECT_EQ(user.Data().level, c.loaded.level);
    // A change makes sure that the save replaces the bad text with a new record.
    user.AdvanceLevel();
    user.save();
  }
  // Nothing saved is lost: the unreadable text survives the save that replaced it.
  const engine::FilePreferenceStore reopened(data_dir_.path());
  const auto kept = reopened.Get(std::string(kSaveKey) + std::string(User::kUnreadableSuffix));
  EXPECT_EQ(kept.has_value(), c.kept);
  if (c.kept && kept) {
    EXPECT_EQ(*kept, c.input.text);
  }
  // The save builds on the values that were recovered: for WrongType, money 0 and level 3 were
  // loaded, so money 0 and level 4 are stored.
  EXPECT_EQ(reopened.Get(kSaveKey), GameDataToJson({c.loaded.money, c.loaded.level + 1}));
}

// HugeNumber and NumberBeyondDouble look alike but end differently. With 3000000000 the text is
// still valid JSON, so just the money is lost and level 2 stays. With 1e999 the whole text is
// unreadable, so the level falls back to 1 as well. EmptyText logs a line but keeps no copy, as
// there is nothing to lose. In BrokenJson the text has sixteen characters and breaks off at column
// 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedRecordBadInput,
    ::testing::Values(
        RecordCase{
            {"BrokenJson", R"({"money":12,"lev)", {"Morrowseed_SAVE_DATA: line 1, column 17"}},
            {0, 1},
            true},
        RecordCase{{"NotAnObject", "[12,5]", {"Morrowseed_SAVE_DATA: /: expected an object"}},
                   {0, 1},
                   true},
        RecordCase{{"WrongType",
                    R"({"money":"lots","level":3})",
                    {"Morrowseed_SAVE_DATA: /money: expected an integer, found string"}},
                   {0, 3},
                   true},
        RecordCase{{"MissingKeyStartsFresh", R"({"level":7})", {}}, {0, 7}, false},
        RecordCase{{"HugeNumber",
                    R"({"money":3000000000,"level":2})",
                    {"Morrowseed_SAVE_DATA: /money:", "out of range"}},
                   {0, 2},
                   true},
        RecordCase{{"NumberBeyondDouble",
                    R"({"money":1e999,"level":2})",
                    {"Morrowseed_SAVE_DATA: line 1, column 10", "out of range"}},
                   {0, 1},
                   true},
        RecordCase{{"NegativeMoney", R"({"money":-5,"level":2})", {"Morrowseed_SAVE_DATA: /money"}},
                   {0, 2},
                   true},
        RecordCase{{"LevelBelowOne", R"({"money":5,"level":-3})", {"Morrowseed_SAVE_DATA: /level"}},
                   {5, 1},
                   true},
        RecordCase{{"EmptyText", "", {"\"Morrowseed_SAVE_DATA\" is empty"}}, {0, 1}, false},
        RecordCase{{"NonAsciiExtraKey", R"({"money":5,"level":2,"名前":"ñ"})", {}}, {5, 2}, false},
        RecordCase{{"VeryLongExtraKey", R"({"money":5,"level":2,")" + kLongName + R"(":1})", {}},
                   {5, 2},
                   false}),
    [](const auto& info) { return info.param.input.name; });

// ---- the preference file ----

class PreferenceFileBadInput : public ::testing::TestWithParam<BadInput> {
 protected:
  // Uses the store's own file name, so the test overwrites exactly the file that the store will
  // open.
  fs::path File() const { return data_dir_ / engine::FilePreferenceStore::kFileName; }
  TempFolder data_dir_{"bad_prefs"};
};

// The progress of the previous good file comes back from the backup; the broken file is kept.
TEST_P(PreferenceFileBadInput, OneLineNamingTheFileAndThePlaceAndTheBackupLoaded) {
  {
    engine::FilePreferenceStore store(data_dir_.path());
    store.SetString(kSaveKey, GameDataToJson({9, 3}));
    ASSERT_TRUE(store.Flush());
    // A second, different content is needed: the first file moves to the backup when a new one is
    // written. The backup thus holds the progress, money 9 and level 3, but no "music".
    store.SetString("music", "0");
    ASSERT_TRUE(store.Flush());  // the first file is now the backup
  }
  // Written past the store, so the backup stays as it was.
  WriteFile(File(), GetParam().text);
  engine::World world;
  engine::Resources::Of(world).SetRoot(TestDataDir() / "game");
  // Started before the store is opened, unlike in the record test, because here the lines about
  // the preference file are the ones wanted.
  engine::ScopedLogCapture log;
  engine::Runtime::Of(world).SetPreferences(
      std::make_unique<engine::FilePreferenceStore>(data_dir_.path()));
  const GameData loaded = User::Instance().Data();
  ExpectClearLines(log.Lines(), GetParam());
  // A readable file is used as it is and has no reason to match the backup, so the checks below
  // are for the faulty ones.
  if (GetParam().parts.empty()) return;
  EXPECT_EQ(loaded.level, 3);
  EXPECT_EQ(loaded.money, 9);
  // The broken text is put aside whole under a numbered name, so it can still be looked at after
  // the backup has taken over.
  EXPECT_EQ(ReadFile(data_dir_ / "prefs.json.broken-1"), GetParam().text);
}

// The file must be an object whose values are all strings, so even a plain -1 is a fault. One
// wrong value refuses the whole file: WrongType holds level 9, yet the backup's level 3 is loaded.
// In BrokenJson the second line has 26 characters and ends with the open brace, so the fault is at
// column 27.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceFileBadInput,
    ::testing::Values(
        BadInput{"BrokenJson",
                 "{\"music\": \"1\",\n \"Morrowseed_SAVE_DATA\": {",
                 {"prefs.json: line 2, column 27", "loaded the backup"}},
        BadInput{"Empty", "", {"prefs.json: line 1, column 1", "loaded the backup"}},
        BadInput{"NotAnObject", "[]", {"prefs.json: /: expected an object of strings"}},
        BadInput{"WrongType",
                 R"({"Morrowseed_SAVE_DATA":{"money":5,"level":9}})",
                 {"prefs.json: /Morrowseed_SAVE_DATA: expected a string, found object"}},
        BadInput{"NegativeNumber", R"({"music":-1})", {"prefs.json: /music: expected a string"}},
        BadInput{"NumberBeyondDouble",
                 R"({"music":1e999})",
                 {"prefs.json: line 1, column 10", "out of range"}},
        BadInput{"VeryLongKeyOfTheWrongType",
                 "{\"" + kLongName + "\":1}",
                 {"prefs.json: /nnnn", "expected a string"}},
        BadInput{
            "NonAsciiKeysAreGood", R"({"名前":"ñ","Morrowseed_SAVE_DATA":"{\"money\":1}"})", {}},
        BadInput{"VeryLongKeyIsGood", "{\"" + kLongName + "\":\"x\"}", {}}),
    CaseName);

}  // namespace
}  // namespace reliability
