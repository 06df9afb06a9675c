// `morrowseed check` on copies of the shipped resources, each broken in one small way that
// the game would otherwise meet only at run time: every case is reported as an error,
// naming the file (and template, object and field where there is one).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "reliability_support.h"
#include "tools/commands.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The ordered form of the JSON type keeps keys as they stand in the file, which is what lets
// FirstWithKey promise document order and keeps a rewritten copy in the same order as its source.
// A missing or malformed file makes parse throw, which ends the test as a failure.
ordered_json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return ordered_json::parse(in);
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file,
// so a check that runs next reads the complete text.
void WriteJson(const fs::path& file, const ordered_json& j) {
  std::ofstream(file) << j.dump(2);
}

// The first object (depth first, in document order) that has `key`; nullptr when none.
ordered_json* FirstWithKey(ordered_json& j, const std::string& key) {
  // An object is tested before its children, so an outer holder wins over a nested one. The
  // pointer leads into the caller's document: an edit through it changes that document, and it
  // must not be kept once the tree around it changes.
  if (j.is_object() && j.contains(key)) return &j;
  if (j.is_object() || j.is_array()) {
    for (auto& child : j) {
      if (ordered_json* found = FirstWithKey(child, key)) return found;
    }
  }
  // Strings, numbers and other scalars end up here at once, as do containers whose whole subtree
  // lacks the key.
  return nullptr;
}

// One case of the table: a file and one way to damage it. The test looks at breakBytes first, then
// breakIt, and removes the file when both are empty, so a case that fills in both would have its
// breakIt ignored.
struct BrokenContent {
  std::string name;
  std::string file;                            // below resources/, with its extension
  std::function<void(ordered_json&)> breakIt;  // none (and no breakBytes): the file is removed
  std::vector<std::string> reported;           // each is part of one error line
  // Being last and defaulted, this can be left out by the JSON cases, while a byte case has to
  // pass {} for breakIt to reach it.
  std::function<void(std::string&)> breakBytes = {};  // for files that are not JSON
};

// Binary mode keeps line-end translation away from audio, picture and font data. A file that
// cannot be opened gives an empty string, which the size assertions in CutTo and ClaimSide then
// catch.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps the first `size` bytes. The strict comparison makes sure that at least one byte is really
// lost; with a file already that short the case would test undamaged content.
std::function<void(std::string&)> CutTo(size_t size) {
  return [size](std::string& bytes) {
    ASSERT_GT(bytes.size(), size);
    bytes.resize(size);
  };
}

// A PNG whose header claims `side` x `side` pixels (its data is a few bytes).
std::function<void(std::string&)> ClaimSide(uint32_t side) {
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so width is at offset 16 and height at 20, ending at byte 24. Both are big-endian: 20000 is
  // 0x4E20 and is written as 00 00 4E 20.
  return [side](std::string& bytes) {
    ASSERT_GT(bytes.size(), 24u);
    for (size_t at : {16u, 20u}) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(side >> (24 - 8 * i));
    }
  };
}

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter in
// its messages; without it a failing case would be shown as a dump of raw bytes.
void PrintTo(const BrokenContent& c, std::ostream* out) {
  *out << c.name;
}

// The key is captured by value because the returned function runs long after this call, when the
// case is tested. The assertion keeps a renamed key from leaving the copy intact, which would
// otherwise look like an error that the check failed to report.
std::function<void(ordered_json&)> EraseFirst(std::string key) {
  return [key](ordered_json& j) {
    ordered_json* holder = FirstWithKey(j, key);
    ASSERT_NE(holder, nullptr) << "no \"" << key << "\" to break";
    holder->erase(key);
  };
}

// Replaces a value that is already there and does not add the key elsewhere. Later holders of the
// same key keep their values.
std::function<void(ordered_json&)> SetFirst(std::string key, ordered_json value) {
  return [key, value](ordered_json& j) {
    ordered_json* holder = FirstWithKey(j, key);
    ASSERT_NE(holder, nullptr) << "no \"" << key << "\" to break";
    (*holder)[key] = value;
  };
}

// GoogleTest builds a new fixture object for each case, so damage done for one case is not carried
// into the next through copy_.
class BrokenContentCheck : public ::testing::TestWithParam<BrokenContent> {
 protected:
  TempFolder copy_{"broken_content"};
};

TEST_P(BrokenContentCheck, IsReportedAsAnError) {
  const BrokenContent& c = GetParam();
  const fs::path resources = copy_.path() / "resources";
  fs::copy(MS_RESOURCES_DIR, resources, fs::copy_options::recursive);
  if (c.breakBytes) {
    std::string bytes = ReadBytes(resources / c.file);
    c.breakBytes(bytes);
    WriteBytes(resources / c.file, bytes);
  } else if (c.breakIt) {
    ordered_json j = ReadJson(resources / c.file);
    // An assertion that fails inside the callback returns from the callback alone; the failure is
    // recorded, but the rest of this test still runs.
    c.breakIt(j);
    WriteJson(resources / c.file, j);
  } else {
    // remove returns false when there was nothing to delete, so a mistyped path in the table stops
    // the test here.
    ASSERT_TRUE(fs::remove(resources / c.file)) << c.file;
  }

  ::testing::internal::CaptureStdout();
  const int status = RunCheck(AppOptions{}, resources);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Not fatal, so that the comparison of messages below still runs and prints the output when the
  // status is wrong.
  EXPECT_EQ(status, 1);
  std::istringstream lines(out);
  std::vector<std::string> errors;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches at the start of the line and nowhere else, so a line that
    // merely mentions "error: " further on is not collected.
    if (line.rfind("error: ", 0) == 0) errors.push_back(line);
  }
  for (const std::string& part : c.reported) {
    bool found = false;
    // Each part has to lie within a single error line, but two parts may share one. Order is not
    // compared, and further errors are accepted, since one break can have several consequences.
    for (const std::string& e : errors) found = found || e.find(part) != std::string::npos;
    EXPECT_TRUE(found) << "no error with \"" << part << "\" in:\n" << out;
  }
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContentCheck,
    ::testing::Values(
        BrokenContent{"PerformanceWithoutFigures",
                      "Prefab/WinPerform.json",
                      EraseFirst("Babys"),
                      {"Scenes/Boot.json: WinPerform: WinPerform.Babys is not set",
                       "the game logs: WinPerform on \"WinPerform\": Babys not set"}},
        BrokenContent{"FirstSceneWithoutPerformance",
                      "Scenes/Boot.json",
                      [](ordered_json& j) {
                        auto& children = j["children"];
                        for (size_t i = 0; i < children.size(); ++i) {
                          // The default "" lets children without a template entry pass through the
                          // comparison.
                          if (children[i].value("template", "") == "Prefab/WinPerform") {
                            // Erasing shifts the later elements down, so the loop is left at once;
                            // the return also skips the FAIL below.
                            children.erase(i);
                            return;
                          }
                        }
                        FAIL() << "no WinPerform in the first scene";
                      },
                      {"Scenes/Boot.json: no WinPerform",
                       "WinPerform on \"WinPerform\": Root, Babys, Mask, Camera not set"}},
        BrokenContent{"SwarmWithoutMemberTemplate",
                      "Scenes/Morrowseed_1.json",
                      EraseFirst("SpermTemplate"),
                      {"Scenes/Morrowseed_1.json: ShoalSperm: ShoalSperm.SpermTemplate is not set",
                       "the game logs: ShoalSperm on \"ShoalSperm\": cannot add a member"}},
        BrokenContent{"GateWithoutLabel",
                      "Prefab/Parts/Gate.json",
                      EraseFirst("LabelText"),
                      {": Door.LabelText is not set", "the game logs: Door on"}},
        BrokenContent{"MissingSprite",
                      "UI/GameStartUI.json",
                      SetFirst("sprite", "Sprites/NoSuchSprite"),
                      {"UI/GameStartUI.json: /",
                       "no sprite loads from resource path \"Sprites/NoSuchSprite\""}},
        BrokenContent{"MissingMaterial",
                      "Scenes/Morrowseed_1.json",
                      SetFirst("material", "Materials/NoSuchMaterial"),
                      {"Scenes/Morrowseed_1.json: /",
                       "no material loads from resource path \"Materials/NoSuchMaterial\""}},
        BrokenContent{"MissingAnimatorController",
                      "Prefab/Sperm.json",
                      SetFirst("controller", "Animations/NoSuchController"),
                      {"Prefab/Sperm.json: /", "\"Animations/NoSuchController\""}},
        BrokenContent{"MissingSoundEffect",
                      "Audio/Diamond.ogg",
                      {},
                      {"no audio clip loads from \"Audio/Diamond\""}},
        BrokenContent{"TruncatedSoundEffect",
                      "Audio/Button.ogg",
                      {},
                      {"no audio clip loads from \"Audio/Button\"; Audio/Button.ogg: "},
                      CutTo(200)},
        BrokenContent{"MalformedSoundEffect",
                      "Audio/Button.ogg",
                      {},
                      {"no audio clip loads from \"Audio/Button\"; Audio/Button.ogg: the Ogg "
                       "Vorbis data has a broken Vorbis header"},
                      [](std::string& bytes) {
                        // The whole content is swapped while the file keeps its name, so the
                        // expected error still speaks of Audio/Button.ogg.
                        bytes = ReadBytes(RepositoryDir() /
                                          "fuzz/regressions/ogg_clip/broken_setup_header.ogg");
                      }},
        BrokenContent{"TruncatedMusic",
                      "Audio/Music1.ogg",
                      {},
                      {"Scenes/Morrowseed_1.json: logs: Audio/Music1.ogg: "},
                      CutTo(100)},
        BrokenContent{"TruncatedPicture",
                      "Sprites/Diamond.png",
                      {},
                      {"sprite \"Sprites/Diamond\": Sprites/Diamond.png: cannot decode"},
                      CutTo(120)},
        BrokenContent{"PictureTooLargeToLoad",
                      "Sprites/Diamond.png",
                      {},
                      {"Sprites/Diamond.png: unsupported PNG size 20000x20000"},
                      ClaimSide(20000)},
        BrokenContent{"TruncatedFont",
                      "fonts/ui.msfont",
                      {},
                      {"the labels' font: ", "fonts/ui.msfont: "},
                      CutTo(1000)},
        BrokenContent{"RandomFont",
                      "fonts/ui.msfont",
                      {},
                      {"the labels' font: ", "fonts/ui.msfont: "},
                      [](std::string& bytes) {
                        for (size_t i = 0; i < bytes.size(); ++i) {
                          // Scrambles by multiplication rather than a random generator, so each
                          // run sees the same bytes and the length stays as it was. For i = 1 the
                          // shift gives 324027, whose low byte is 187.
                          bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
                        }
                      }},
        BrokenContent{"MissingFont", "fonts/ui.msfont", {}, {"the labels' font: ", "ui.msfont"}},
        BrokenContent{"UnknownMesh",
                      "Prefab/RunwayFloor.json",
                      SetFirst("mesh", "boxx"),
                      {"Prefab/RunwayFloor.json: ", "/mesh: no mesh is named \"boxx\""}},
        BrokenContent{"MissingMusic",
                      "Scenes/Morrowseed_1.json",
                      SetFirst("Clip", "Audio/NoSuchMusic"),
                      {"Scenes/Morrowseed_1.json: /", "\"Audio/NoSuchMusic\""}},
        BrokenContent{"LevelWithoutScene",
                      "Level.json",
                      [](ordered_json& j) { j["Level"][1].erase("SceneId"); },
                      {"Level.json: /Level/1/SceneId: missing required field; this level entry "
                       "is skipped",
                       "Level.json: /Level: no entry has ID 2, which is played"}},
        BrokenContent{"FractionalLevelId",
                      "Level.json",
                      [](ordered_json& j) { j["Level"][2]["ID"] = 1.5; },
                      {"Level.json: /Level/2/ID: expected an integer, found number 1.5; this "
                       "level entry is skipped"}},
        BrokenContent{
            "MissingCell",
            "Level.json",
            [](ordered_json& j) { j["Level"][0]["Cell"][0]["Data"].push_back("NoSuchCell"); },
            {"Level.json: /Level/0/Cell/0/Data/1: no template at "
             "\"Prefab/RunwayCells/NoSuchCell\"",
             "Level.json: /Level/0: the game logs: Runway: no cell template "
             "\"Prefab/RunwayCells/NoSuchCell\""}},
        BrokenContent{
            "CellWithoutCandidates",
            "Level.json",
            [](ordered_json& j) { j["Level"][0]["Cell"][0]["Data"] = ordered_json::array(); },
            {"Level.json: /Level/0: the game logs: Runway: no cell template "
             "\"Prefab/RunwayCells/\""}}),
    [](const ::testing::TestParamInfo<BrokenContent>& info) { return info.param.name; });

// The lose screen's cause and tip and the start screen's sound toggle are additions to
// those screens: a screen template without them is complete, so `check` passes it.
TEST(OptionalScreenParts, AreNotReportedWhenUnset) {
  TempFolder copy{"optional_parts"};
  const fs::path resources = copy.path() / "resources";
  fs::copy(MS_RESOURCES_DIR, resources, fs::copy_options::recursive);
  for (const auto& [file, keys] :
       {std::pair{"UI/GameLoseUI.json", std::vector<std::string>{"CauseText", "TipText"}},
        std::pair{"UI/GameStartUI.json", std::vector<std::string>{"MuteBtn", "MuteText"}}}) {
    ordered_json j = ReadJson(resources / file);
    // EraseFirst asserts that the key exists, so this also proves that the shipped screens have
    // these parts; otherwise the test could pass without having removed anything.
    for (const std::string& key : keys) EraseFirst(key)(j);
    WriteJson(resources / file, j);
  }

  ::testing::internal::CaptureStdout();
  // A single run covers both edited screens, as the loop has finished with each of them by now.
  const int status = RunCheck(AppOptions{}, resources);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  // Stricter than the prefix test used for the broken cases: the text may not appear anywhere in
  // the output, even in the middle of a line.
  EXPECT_EQ(out.find("error: "), std::string::npos) << out;
}

}  // namespace
}  // namespace reliability
